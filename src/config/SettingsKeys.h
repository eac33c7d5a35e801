#pragma once

#include <QString>

// The names of the settings file's sections and keys, each written once here, so that what
// the setup writes is what the start-up and the windows read.
namespace config {

// The section that lists the screen names, one key each.
inline const QString UsersSection = QStringLiteral("Users");
inline QString screenNameKey(int number) { return QStringLiteral("ScreenName%1").arg(number); }

// The keys of a screen name's own section.
inline const QString ProgramPathKey = QStringLiteral("program path");
inline const QString ArchivePathKey = QStringLiteral("archive path");
inline const QString IncomingArchiveKey = QStringLiteral("incoming archive");
inline const QString OutgoingArchiveKey = QStringLiteral("outgoing archive");
inline const QString MaxArchiveSizeKey = QStringLiteral("maximum archive size");
inline const QString OnlineButtonsKey = QStringLiteral("Online Buttons");
inline const QString ArchiveIncomingKey = QStringLiteral("archive incoming");
inline const QString ArchiveOutgoingKey = QStringLiteral("archive outgoing");
inline const QString AutoLogonKey = QStringLiteral("auto logon");
inline const QString Waol20Key = QStringLiteral("waol20");
inline const QString ServiceMailSuffixKey = QStringLiteral("service mail suffix");
// The write window's signatures, numbered 1 to 5.
inline QString signatureKey(int number) { return QStringLiteral("Signature%1").arg(number); }

// The remembered geometry of the main window.
inline const QString WindowLeftKey = QStringLiteral("Left");
inline const QString WindowTopKey = QStringLiteral("Top");
inline const QString WindowWidthKey = QStringLiteral("Width");
inline const QString WindowHeightKey = QStringLiteral("Height");
inline const QString WindowStateKey = QStringLiteral("State");

} // namespace config
