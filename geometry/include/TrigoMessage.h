// TrigoMessage.h - the hook through which the geometry library shows its
// few message boxes.
//
// The library links nothing of the suite, so it cannot reach the host's user
// interface itself. A function that meets a failure the user must see (a
// solver that leaves its curve, a font that cannot be made) hands caption,
// text and kind of box to the hook and goes on with the box's answer. The
// host layer installs a hook that shows the box; until then the hook shows
// nothing and answers as the box's default button would.
#ifndef GEOMETRY_TRIGOMESSAGE_H
#define GEOMETRY_TRIGOMESSAGE_H

#include "Trigo2W_export.h"

// Kind of a box: its icon. Every box the library raises has only an OK
// button and no owner window.
enum class TrigoMessageKind { Plain, Error, Information };

// Answer of a box with only an OK button.
constexpr int kTrigoAnswerOk = 1;

// A message-box hook: context is the pointer given with the hook; caption
// and text are zero-terminated. Returns the button the user chose.
using TrigoMessageHook = int (*)(void* context, const wchar_t* caption, const wchar_t* text,
                                 TrigoMessageKind kind);

// Installs a hook (null restores the silent default) and returns the one it
// replaces. Meant to be called once at start-up; calls from several threads
// are safe.
TRIGO2W_EXPORT TrigoMessageHook SetTrigoMessageHook(TrigoMessageHook hook, void* context);

// Raises a box through the current hook and returns its answer; the silent
// default answers kTrigoAnswerOk.
TRIGO2W_EXPORT int TrigoMessageBox(const wchar_t* caption, const wchar_t* text,
                                   TrigoMessageKind kind);

#endif // GEOMETRY_TRIGOMESSAGE_H
