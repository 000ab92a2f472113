#pragma once
// The product's names on the machine, in one place for the side that writes
// them and the side that takes them away again: files, folders, registry
// keys and value names.

// Files of an installation and of its setup folder.
inline constexpr char kMainProgramName[] = "TslyCap6.exe";
inline constexpr char kUninstallerName[] = "TslUnInst.exe";
inline constexpr char kInstallLogName[] = "TslUnInst.log";  // also the setup folder's payload list
inline constexpr char kEarlierInstallLogName[] = "install.log";  // the log of versions before 6
inline constexpr char kManualName[] = "TslyCap6Man.chm";
inline constexpr char kReadmeName[] = "readme.txt";
inline constexpr char kHomePageName[] = "HomePage.url";
inline constexpr char kAgreementName[] = "agreement.txt";
inline constexpr char kSettingsFileName[] = "TslyCap6.ini";  // beside a self-extracting archive
inline constexpr char kSettingsScriptName[] = "TslyCap6.reg";
// An upgrade's earlier files wait in the kept folder, and the journal names
// them, until the new version is whole; both lie in the install folder.
inline constexpr char kKeptJournalName[] = "TslUnInst.jnl";
inline constexpr char kKeptFolderName[] = "~tslkept";

// The main programs of versions 4 and 5, whose folders a version 6 never shares.
inline constexpr char kVersion4ProgramName[] = "TslyCap.exe";
inline constexpr char kVersion5ProgramName[] = "TslyCap5.exe";

// The list of running Tessaly programs that every version since 4 joins.
inline constexpr char kInstanceListName[] = "Corvantis.Tessaly-Pro.v4";

// The default folder below Program Files, the default program group, and the
// fixed name of the group and links that the uninstaller looks for.
inline constexpr char kProductFolderName[] = "Tessaly 6";
// Every shortcut that setup makes, of this version and the earlier ones,
// carries it in its name.
inline constexpr char kProductFamilyName[] = "Tessaly";

// Registry keys, under HKEY_LOCAL_MACHINE unless said otherwise.
inline constexpr char kMakerKey[] = "SOFTWARE\\Corvantis";
inline constexpr char kProductKey[] = "SOFTWARE\\Corvantis\\Tessaly 6";  // also under each user
inline constexpr char kAppPathList[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline constexpr char kAppPathKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TslyCap6.exe";
inline constexpr char kUninstallList[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaly 6";
inline constexpr char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr char kDocumentType[] = "TY6.Document";  // under HKEY_CLASSES_ROOT
// Beside an image type's default value: the program it had before ours.
inline constexpr char kOldAssociationValue[] = "TslyCapOld";

// Values of the product key.
inline constexpr char kPathValue[] = "Path";
inline constexpr char kAllUsersValue[] = "AllUsers";  // "B": for all users, "A": for the one user
