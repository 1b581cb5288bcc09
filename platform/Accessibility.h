// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology (a screen reader, through AT-SPI) reads of the
// layer's elements: the windows with only what a user can reach, labels as
// labels tied to their fields, picture buttons as push buttons with a press
// action and their shortcut, links as links, the fading line as a label that
// follows the line shown, the chart with the shares it shows, a window's
// status line as its status bar, a message box's text as the label of its
// buttons.
#pragma once

class QWidget;

// The program's main window, or none yet.
using MainWindowQuery = const QWidget *(*)();

// Installs the layer's accessible interfaces; the main window, asked each
// time, is read as the program's window and every other one as a dialog.
// Nothing is built until a client asks for an element, so this costs
// nothing when none is running.
void InstallAccessibility(MainWindowQuery mainWindow);

// Whether assistive technology is shown the element. The window's status
// line is, though never drawn. Left out: what lies outside its window (but
// a stop of the focus that names itself), labels
// with nothing to read, pictures that are only decoration, the caption of a
// picture button, which the button itself reads, and a label that ends the
// phrase of another, which that one reads.
bool AccessiblyPresented(const QWidget *widget);

// Says a box's lines of text (its labels and fading line, each a phrase)
// where a reader does not say them with the box (ReaderSaysWindowTexts).
void AnnounceBoxLines(QWidget *box);
