// Document types made known to the desktop the freedesktop way: a desktop entry for the program
// (its command opens a document; with the print verb an action prints one through "/p") and a
// shared-MIME-info package per document type (its name and its extension's pattern), both in
// the user's data folder. The texts are built apart from the writing, so each can be checked.
#pragma once

#include "platform/afx/String.h"

#include <string>
#include <vector>

struct AfxDocumentType {
  CString id;         // the file type id, such as "Velmora.Document"
  CString name;       // what the desktop calls such files, such as "Velmora Document"
  CString extension;  // with its dot, such as ".vlm"
};

// "application/x-" and the id in lower case (characters a MIME type cannot hold become '-').
std::string AfxMimeTypeOf(const AfxDocumentType& type);
// One argument of a desktop entry's Exec line: quoted, so that the desktop passes every
// character of it literally.
std::string AfxDesktopExecArg(const std::string& arg);
// The desktop entry of the program appName at the path program, for the given types.
std::string AfxDesktopEntry(const CString& appName, const std::string& program, const std::vector<AfxDocumentType>& types,
                            bool printVerb);
// The shared-MIME-info package of one type.
std::string AfxMimePackage(const AfxDocumentType& type);

// Where the two go: "applications/<app>.desktop" and "mime/packages/<id>.xml" under dataHome
// (names in lower case).
std::string AfxDesktopEntryPath(const std::string& dataHome, const CString& appName);
std::string AfxMimePackagePath(const std::string& dataHome, const AfxDocumentType& type);

// Whether no one but the user (or root) can put another file at the program's path: the
// program and every folder above it (the nearest existing one, for a path that is gone) owned by
// the user or root and writable by no one else, except a sticky folder such as /tmp above a
// folder of the user's own, since others cannot move or remove that folder.
bool AfxProgramSafeFromOthers(const std::string& program);

// Writes under dataHome each of those files that does not exist yet (what the user or an
// earlier start left there stays as it is), each whole through a temporary file, then lets the
// desktop's own tools (update-mime-database, update-desktop-database) take up what was new,
// waiting for them a short while at most. The program's entry is written only for a program
// safe from others; an entry exactly as written here for another program, or for one that is
// gone, is written again for this one, or removed when it points where others could put a
// program and this one is no better. Returns the number of files written (or removed), or -1
// when one could not be written.
int AfxRegisterDesktopTypes(const CString& appName, const std::string& program, const std::vector<AfxDocumentType>& types,
                            bool printVerb, const std::string& dataHome);
