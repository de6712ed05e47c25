#pragma once
// Where the desk works and what the program brings with it: the user's library folder, a new library's
// files, and the manual that "Nápověda" opens.
#include <QString>

// "Lendora" in the user's documents folder (e.g. ~/Dokumenty/Lendora): the library the desktop's menu opens.
QString userLibraryFolder();

// Creates the folder when it is missing and, in it, each missing file of a library's settings: the factory
// settings shipped with the program, the current settings as their copy, and today as the last run, so that
// the first start charges nothing. Nothing that exists is overwritten. Raises FileError.
void prepareLibraryFolder(const QString& folder);

// Makes the folder the working directory; a folder without a database becomes a new, empty library there
// first (the database itself is created when the desk opens it). Raises FileError.
void enterLibraryFolder(const QString& folder);

// The start page of the Czech manual: installed beside the program, or in the source tree when the program
// runs from its build folder. Raises FileError when neither is there.
QString manualFile();

// The program's version as the build names it ("1.0"): the window's title, "--version" and the package.
QString programVersion();
