#pragma once
// Qt's own words (standard buttons, the print, file and colour dialogs) in
// Russian, as every other word of the programs is, whatever the system locale.
class QCoreApplication;

namespace platform {

// Loads Qt's Russian translation into `app`, and has the file dialogs write
// their columns in Russian. False when the translation is not installed: the
// boxes the programs build still name their buttons in Russian.
bool installRussianQtTranslation(QCoreApplication& app);

} // namespace platform
