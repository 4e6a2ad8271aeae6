#pragma once

class QCoreApplication;

// Makes Qt's own texts (its file and print dialogs, the fields' context
// menu, key names) speak the user's language, from Qt's catalogue "qtbase"
// for the user's locale in Qt's translations folder (on Windows the folder
// "translations" beside the program). The program's own texts are not in
// that catalogue and keep their words. Returns whether a catalogue was
// installed: none is for English, for C, or where Qt has none.
bool InstallQtTranslation(QCoreApplication& app);
