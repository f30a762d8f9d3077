#pragma once

#include <string>

// Where every file of the app lies: the folder "Application" inside the
// documents directory on system versions above 5.0, inside the caches
// directory otherwise. Computed afresh on every call, never cached, so a
// change of system version or home is seen at once.
class DataRoot {
public:
    enum class BackupExclusion {
        None,           // 5.0 and below: the caches directory is never backed up
        MobileBackup,   // above 5.0, below 5.1: the "com.apple.MobileBackup" attribute
        ResourceValue,  // 5.1 and above: the platform's "excluded from backup" mark
    };

    // The system version text read as a decimal number from its start:
    // "5.0.1" reads as 5.0, "6.1.3" as 6.1, text without a number as 0.
    static double versionNumber(const std::string& systemVersion);
    static double versionNumber();  // of the running system

    static bool usesDocumentsDirectory();
    static BackupExclusion backupExclusion();

    // The documents or the caches directory.
    static std::string path();
    // path() joined with a template that begins with "/Application/".
    static std::string path(const std::string& applicationTemplate);
    // path() + "/Application".
    static std::string applicationFolder();

    // The files of the issue with the given id.
    static std::string packagePath(unsigned sid);      // "/Application/%d.zip"
    static std::string partialFilePath(unsigned sid);  // "/Application/%d.temp"
    static std::string issueFolder(unsigned sid);      // "/Application/%d"
    static std::string databasePath();                 // "/Application/PeloraReader.db"
};
