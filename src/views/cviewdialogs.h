#pragma once

class QWidget;

// Places a fixed-size dialog window of the views over the middle of the main window (the
// parent's own window), or of the screen without a parent; never at negative coordinates.
void centreViewDialog(QWidget *window, int width, int height);
