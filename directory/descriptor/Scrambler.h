#pragma once
// The additive byte scrambler that hides info.dat and the stored user id. It keeps
// text from being read by eye and protects nothing: never use it for a secret.
#include <QByteArray>

// The key both programs share with the shipped data (a build setting).
QByteArray ScrambleKey();

// Transforms `text` in place: scrambles when `decode` is false, unscrambles when true.
// The byte at 1-based position i uses the key byte at index i mod key length.
void ScrambleText(QByteArray& text, const QByteArray& key, bool decode);
