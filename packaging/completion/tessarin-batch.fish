# SPDX-License-Identifier: MIT
# fish completion for tessarin-batch: its options, the three sizes, the formats, papers and
# places a page, files for --manifest and --book and directories for DIR.

complete -c tessarin-batch -f -a '(__fish_complete_directories (commandline -ct) "output directory")'
complete -c tessarin-batch -s h -l help -d 'Print the help and exit'
complete -c tessarin-batch -l version -d 'Print the version and exit'
complete -c tessarin-batch -l size -x -a '512 768 1024' -d 'Picture side in pixels'
complete -c tessarin-batch -l cells -x -d 'Grid of W x H cells, both odd, 5 to 4001'
complete -c tessarin-batch -l grid -x -a 'square hex triangle polar' -d 'The grid of cells'
complete -c tessarin-batch -l rooms -x -d 'Rooms across and down (WxH), or rings on the polar grid (N)'
complete -c tessarin-batch -l shape -r -F -a 'circle heart star triangle hexagon diamond' -d 'The mazes in a shape, or a PNG picture'
complete -c tessarin-batch -l shape-text -x -d "The mazes in the shape of a text's letters"
complete -c tessarin-batch -l loops -x -d 'Open PERCENT of the dead ends into loops'
complete -c tessarin-batch -l ends -x -a 'corners longest random centre' -d 'Where START and GOAL are'
complete -c tessarin-batch -l format -x -a 'jpeg png svg pdf json' -d 'File format of the mazes and their keys'
complete -c tessarin-batch -l count -x -d 'Number of mazes'
complete -c tessarin-batch -l jobs -x -d 'Mazes made at the same time, 1 to 1024'
complete -c tessarin-batch -l seed -x -d 'Run seed: maze i has seed + i as its own seed'
complete -c tessarin-batch -l method -x -a 'toppling-posts backtracker prim kruskal wilson aldous-broder hunt-and-kill growing-tree eller sidewinder binary-tree recursive-division' -d 'How the mazes are made'
complete -c tessarin-batch -l difficulty -x -a 'easy medium hard' -d 'Pick the method and a solution range by difficulty'
complete -c tessarin-batch -l answers -d "Also write each maze's answer key"
complete -c tessarin-batch -l manifest -r -F -d 'Write a CSV row for every maze'
complete -c tessarin-batch -l min-solution -x -d 'Keep only mazes whose solution has at least N cells'
complete -c tessarin-batch -l max-solution -x -d 'Keep only mazes whose solution has at most N cells'
complete -c tessarin-batch -l book -r -a '(__fish_complete_suffix .pdf)' -d 'Also lay out every maze on the pages of one PDF'
complete -c tessarin-batch -l paper -x -a 'a4 a5 letter legal' -d 'The paper of the book or of a PDF maze (or WxHmm, WxHin)'
complete -c tessarin-batch -l landscape -d 'Turn the paper on its side'
complete -c tessarin-batch -l walls -x -a 'block thin' -d 'How walls are drawn in the book and in png, svg and pdf files'
complete -c tessarin-batch -l title -x -d 'The heading of every page of the book, the title of svg files'
complete -c tessarin-batch -l per-page -x -a '1 2 3 4 6 8 9 12 16' -d 'Mazes on one page of the book, 1 to 16'
complete -c tessarin-batch -l answers-per-page -x -a '1 2 3 4 6 8 9 12 16' -d 'Answer keys on one page of the book'
complete -c tessarin-batch -l corridor -x -d "Passages MM millimetres wide: the book's grid fills its places"
complete -c tessarin-batch -l instructions -x -d 'A line of instructions under the heading of the puzzle pages'
complete -c tessarin-batch -l name-line -d 'A Name and Date line on the puzzle pages'
complete -c tessarin-batch -l no-seed -d "Keep the seeds off the book's pages"
complete -c tessarin-batch -l margins -x -d "The margin of every side of the book's pages, 0 to 100 mm"
complete -c tessarin-batch -l gutter -x -d 'Added to the inside margin for the binding, 0 to 100 mm'
complete -c tessarin-batch -l bleed -x -d 'Each page its trim size and MM more on every side, with TrimBox and BleedBox'
complete -c tessarin-batch -l first-page -x -d "The number of the book's first page"
complete -c tessarin-batch -l footer -x -a 'full page none' -d "What the footer of the book's pages gives"
complete -c tessarin-batch -l answers-on-right -d 'Start the answers on a right-hand page'
complete -c tessarin-batch -l levels -x -d 'Mazes in parts by level: easy:N,medium:N,hard:N'
complete -c tessarin-batch -l show-level -x -a 'word stars' -d "Print each puzzle's level beside its number"
complete -c tessarin-batch -l labels -x -a 'words arrows both' -d 'START and GOAL for worksheets'
complete -c tessarin-batch -l language -x -a 'en ja' -d "The language of the book's page words"
complete -c tessarin-batch -l ppi -x -a '96 150 300 600 1200' -d 'Draw PNG files for N pixels an inch, 96 to 1200'
complete -c tessarin-batch -s p -l parents -d 'Create missing directories with their parents'
complete -c tessarin-batch -s 0 -l null -d 'End each path with a NUL character instead of a newline'
