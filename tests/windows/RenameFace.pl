# SPDX-License-Identifier: MIT
# perl RenameFace.pl IN.ttf OUT.ttf FAMILY: the face with its names (family, full and PostScript
# names) replaced by FAMILY, so fontconfig and a PDF know it by that name.
use strict; use warnings;
my ($in, $out, $family) = @ARGV;
open(my $fh, '<:raw', $in) or die "$in: $!"; local $/; my $font = <$fh>; close $fh;
my $tables = unpack('n', substr($font, 4, 2));
my ($entry) = grep { substr($font, 12 + 16 * $_, 4) eq 'name' } 0 .. $tables - 1;
defined $entry or die "$in has no name table";
(my $ps = $family) =~ s/ //g;
my @names = ([1, $family], [2, 'Regular'], [3, "$ps-Regular"], [4, $family], [6, $ps], [16, $family]);
my ($records, $strings) = ('', '');
for my $name (@names) {
  my $text = join '', map { pack('n', ord) } split //, $name->[1];
  $records .= pack('n6', 3, 1, 0x409, $name->[0], length $text, length $strings);
  $strings .= $text;
}
my $table = pack('n3', 0, scalar @names, 6 + 12 * @names) . $records . $strings;
$font .= "\0" x ((4 - length($font) % 4) % 4);
substr($font, 12 + 16 * $entry + 8, 8) = pack('N2', length $font, length $table);
$font .= $table;
open($fh, '>:raw', $out) or die "$out: $!"; print $fh $font; close $fh;
