#pragma once
// Dropping the keystrokes that wait for the program, so that an Enter that
// chose a list line or started a search does not also reach the next control,
// and keys typed while a search ran do not land afterwards.

// Key events already posted are removed; those the window system still
// delivers are dropped until the event loop next runs out of work. Keys the
// program sends itself carry no time stamp and go through.
void FlushKeyboard();
