# SPDX-License-Identifier: MIT
# bash completion for tessarin-batch: its options, the three sizes, the formats, papers,
# places a page, footers, labels, levels' marks, languages and resolutions, files for --manifest and --book and directories for DIR. Needs no bash-completion helpers.

_tessarin_batch()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--size=5" reaches us as "--size" "=" "5": the option is the word before the "=".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    COMPREPLY=()
    case $prev in
    --size)
        COMPREPLY=($(compgen -W '512 768 1024' -- "$cur"))
        return
        ;;
    --format)
        COMPREPLY=($(compgen -W 'jpeg png svg pdf json' -- "$cur"))
        return
        ;;
    --grid)
        COMPREPLY=($(compgen -W 'square hex triangle polar' -- "$cur"))
        return
        ;;
    --method)
        COMPREPLY=($(compgen -W 'toppling-posts backtracker prim kruskal wilson aldous-broder hunt-and-kill
            growing-tree eller sidewinder binary-tree recursive-division' -- "$cur"))
        return
        ;;
    --difficulty)
        COMPREPLY=($(compgen -W 'easy medium hard' -- "$cur"))
        return
        ;;
    --paper)
        COMPREPLY=($(compgen -W 'a4 a5 letter legal' -- "$cur"))
        return
        ;;
    --walls)
        COMPREPLY=($(compgen -W 'block thin' -- "$cur"))
        return
        ;;
    --footer)
        COMPREPLY=($(compgen -W 'full page none' -- "$cur"))
        return
        ;;
    --labels)
        COMPREPLY=($(compgen -W 'words arrows both' -- "$cur"))
        return
        ;;
    --show-level)
        COMPREPLY=($(compgen -W 'word stars' -- "$cur"))
        return
        ;;
    --language)
        COMPREPLY=($(compgen -W 'en ja' -- "$cur"))
        return
        ;;
    --ppi)
        COMPREPLY=($(compgen -W '96 150 300 600 1200' -- "$cur"))
        return
        ;;
    --ends)
        COMPREPLY=($(compgen -W 'corners longest random centre' -- "$cur"))
        return
        ;;
    --shape)
        # The built-in shapes, PNG files, and directories to go on into.
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -W 'circle heart star triangle hexagon diamond' -- "$cur") $(compgen -f -X '!*.[pP][nN][gG]' -- "$cur") $(compgen -d -- "$cur"))
        return
        ;;
    --per-page | --answers-per-page)
        COMPREPLY=($(compgen -W '1 2 3 4 6 8 9 12 16' -- "$cur"))
        return
        ;;
    --manifest)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    --book)
        # PDF files, and directories to go on into.
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -X '!*.[pP][dD][fF]' -- "$cur") $(compgen -d -- "$cur"))
        return
        ;;
    --count | --jobs | --seed | --min-solution | --max-solution | --cells | --rooms | --title | --instructions | \
        --corridor | --margins | --gutter | --bleed | --first-page | --levels | --shape-text | --loops)
        return # a number of the user's choosing
        ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--size --cells --grid --rooms --shape --shape-text --loops --ends --format --count --jobs --seed --method --difficulty --answers --manifest
            --min-solution --max-solution --book --paper --landscape --walls --title --instructions --name-line
            --no-seed --per-page --answers-per-page --corridor --margins --gutter --bleed --first-page --footer
            --answers-on-right --levels --show-level --labels --language --ppi --parents -p --null -0 --help -h
            --version' -- "$cur"))
    else
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
    fi
}
complete -F _tessarin_batch tessarin-batch
