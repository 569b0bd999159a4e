// SPDX-License-Identifier: MIT
// The program's pictures, drawn as pixel art in source (images/*.xpm): the browse button's glyph
// and the program icon MAINICON.
#pragma once

#include <QIcon>
#include <QImage>

// The glyph of SpeedButton1: the left 16 x 16 image for the normal state, the right one for the
// disabled state, with the colour of the bottom-left pixel (olive) shown as transparent.
QIcon BrowseGlyph();

// MAINICON: 32 x 32, three blue buildings with lit windows, transparent around them.
QImage MainIcon();
