#pragma once

// What a screen reader learns of the strip: each cell is a list item named by its file,
// selected or not; each tick box a check box named by its file, ticked or not. Qt asks
// for these only when a reader asks about a cell, so the thousands of cells out of view
// cost the accessibility bridge nothing (no name set on each, no event for each).
void InstallThumbnailAccessibility();
