// SPDX-License-Identifier: GPL-3.0-or-later
// A file written whole or not at all: the bytes go to a hidden file beside
// the target, which then takes the target's place in one step. A link is
// followed, to the file it names whether or not that file exists, and stays.
//
// Who may read a file it replaces: the new file is the writer's own (only
// the administrator can give it to someone else); it keeps the old one's
// group where the writer may set it, and the old permission bits. When the
// group cannot be kept, the group bits were meant for members the new file
// no longer has: its group (the one a new file gets there: the writer's, or
// the folder's) gets only what both the old group and everyone else had,
// and everyone else keeps what they had. So nobody
// may do more with the new file than with the old one. A new file gets the
// writer's usual permissions (those the umask leaves).
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

struct TWholeFile {
    QString Written;         // the file written: the path, or the one a link there names
    bool Replaced = false;   // a file was there and is replaced
    bool GroupKept = true;   // false: the replaced file's group could not be given to the new one
    gid_t OldGroup = 0;      // the replaced file's group
    gid_t NewGroup = 0;      // the new file's group
};

// Writes the bytes at the path as above. Returns 0, or the system's error
// (ELOOP for links that lead round); Written names the file it meant to
// write in both cases.
int WriteWholeFile(const QString &path, const QByteArray &bytes, TWholeFile &result);

// A group's name, or its number when it has none.
QString GroupName(gid_t group);
