# SPDX-License-Identifier: MIT
# fish completion for tessarin-batch: its options, the three sizes, files for --manifest and
# directories for DIR.

complete -c tessarin-batch -f -a '(__fish_complete_directories (commandline -ct) "output directory")'
complete -c tessarin-batch -s h -l help -d 'Print the help and exit'
complete -c tessarin-batch -l version -d 'Print the version and exit'
complete -c tessarin-batch -l size -x -a '512 768 1024' -d 'Picture side in pixels'
complete -c tessarin-batch -l count -x -d 'Number of mazes'
complete -c tessarin-batch -l jobs -x -d 'Mazes made at the same time, 1 to 1024'
complete -c tessarin-batch -l seed -x -d 'Run seed: maze i has seed + i as its own seed'
complete -c tessarin-batch -l answers -d "Also write each maze's answer key"
complete -c tessarin-batch -l manifest -r -F -d 'Write a CSV row for every maze'
complete -c tessarin-batch -l min-solution -x -d 'Keep only mazes whose solution has at least N cells'
complete -c tessarin-batch -l max-solution -x -d 'Keep only mazes whose solution has at most N cells'
complete -c tessarin-batch -s 0 -l null -d 'End each path with a NUL character instead of a newline'
