/*
 * Checks where the app keeps its data and how its database is opened there. The system version,
 * set through Settings, decides both the root folder and the way the folder is kept out of
 * backups. Creating a MagezineDao then makes the folder, marks it and opens the database with its
 * two tables. The later tests look at the results from outside the store, through file attributes,
 * modes, raw SQL and file bytes.
 */
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "store/BaseDao.h"
#include "store/DataRoot.h"
#include "store/MagezineDao.h"
#include "tests/store/StoreTestSupport.h"

#include <sys/stat.h>

using namespace platform;

namespace {

class DataRootTest : public testsupport::PlatformTest {};

TEST_F(DataRootTest, VersionTextIsReadAsADecimalNumberFromItsStart)
{
    struct Case {
        const char* text;
        double number;
    };
    // Reading stops at the first character that cannot continue the number: "5.0.1" ends at its
    // second point and gives 5.0. Leading blanks are skipped, and text without a number at its
    // start gives 0.
    for (auto c : {Case {"5.0.1", 5.0}, Case {"6.1.3", 6.1}, Case {"6", 6.0}, Case {"4.3", 4.3},
             Case {" 5.1", 5.1}, Case {"7.0beta", 7.0}, Case {"", 0.0}, Case {"beta", 0.0}})
        EXPECT_DOUBLE_EQ(DataRoot::versionNumber(c.text), c.number) << c.text;
}

// The cases bracket two limits: Documents takes over from Caches between 5.0 and 5.05, and
// ResourceValue from MobileBackup between 5.05 and 5.1. "5.0.1" reads as 5.0 and so falls with the
// older versions.
TEST_F(DataRootTest, VersionChoosesTheFolderAndTheBackupExclusion)
{
    using Exclusion = DataRoot::BackupExclusion;
    struct Case {
        const char* version;
        bool documents;
        Exclusion exclusion;
    };
    for (auto c : {Case {"6.1", true, Exclusion::ResourceValue}, Case {"6.0", true, Exclusion::ResourceValue},
             Case {"5.1", true, Exclusion::ResourceValue}, Case {"5.05", true, Exclusion::MobileBackup},
             Case {"5.0.1", false, Exclusion::None}, Case {"5.0", false, Exclusion::None},
             Case {"4.3", false, Exclusion::None}}) {
        // Changed between calls within one process, so the paths must follow the current setting
        // and not a value remembered from the first call.
        Settings::shared().set("system_version", c.version);
        std::string root = c.documents ? Sandbox::documentsDirectory() : Sandbox::cachesDirectory();
        EXPECT_EQ(DataRoot::path(), root) << c.version;
        EXPECT_EQ(DataRoot::backupExclusion(), c.exclusion) << c.version;
        EXPECT_EQ(DataRoot::packagePath(12), root + "/Application/12.zip");
        EXPECT_EQ(DataRoot::partialFilePath(12), root + "/Application/12.temp");
        EXPECT_EQ(DataRoot::issueFolder(12), root + "/Application/12");
        EXPECT_EQ(DataRoot::path("/Application/SetFont.plist"), root + "/Application/SetFont.plist");
    }
}

TEST_F(DataRootTest, OpeningAStoreCreatesTheFolderAndMarksItForItsVersion)
{
    struct Case {
        const char* version;
        const char* attribute;  // null: none expected
        // A std::string because one expected value is a single raw byte 1, not readable text.
        std::string value;
    };
    for (auto c : {Case {"6.1", BaseDao::ExcludedFromBackupAttribute, BaseDao::ExcludedFromBackupValue},
             Case {"5.05", "com.apple.MobileBackup", std::string(1, '\x01')}, Case {"4.3", nullptr, ""}}) {
        Settings::shared().set("system_version", c.version);
        // 6.1 and 5.05 share the Documents root, so without this the mark set for one version
        // would still be on the folder for the next.
        files::removeRecursively(DataRoot::applicationFolder());
        MagezineDao store;
        ASSERT_NE(store.db(), nullptr) << c.version;
        EXPECT_TRUE(files::exists(DataRoot::databasePath())) << c.version;
        std::string folder = DataRoot::applicationFolder();
        // Both names are looked up for each version, so a folder must carry its own mark and not
        // the other one as well.
        for (const char* name : {BaseDao::ExcludedFromBackupAttribute, "com.apple.MobileBackup"}) {
            auto stored = files::extendedAttribute(folder, name);
            if (c.attribute && std::string(name) == c.attribute)
                EXPECT_EQ(stored, c.value) << c.version << " " << name;
            else
                EXPECT_FALSE(stored) << c.version << " " << name;
        }
    }
}

TEST_F(DataRootTest, TheDataFolderIsTheOwnersAloneWhateverTheUmask)
{
    // With a mask of 0 nothing is taken away from the modes asked for, so 0700 has to come from
    // the creating code. The mask belongs to the whole process and is put back before any check
    // can end the test.
    mode_t saved = ::umask(0);
    // Points to a home not yet made, so the folders checked below are created under this mask
    // rather than found.
    Sandbox::setHome(files::join(Sandbox::home(), "fresh/home"));
    MagezineDao store;
    ::umask(saved);
    for (const std::string& folder : {Sandbox::home(), Sandbox::documentsDirectory(), DataRoot::applicationFolder()}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        // 07777 also covers the setuid, setgid and sticky bits, so none of those may be set
        // either.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
}

TEST_F(DataRootTest, BackupExclusionAnswersWhetherItWasApplied)
{
    std::string folder = DataRoot::applicationFolder();
    // Made directly and not by a store, so the attribute found below can only come from the call
    // under test.
    ASSERT_TRUE(files::createDirectories(folder));
    EXPECT_TRUE(BaseDao::addSkipBackupAttributeToItemAtURL("file://" + folder));
    EXPECT_EQ(files::extendedAttribute(folder, BaseDao::ExcludedFromBackupAttribute), "false");
    EXPECT_FALSE(BaseDao::addSkipBackupAttributeToItemAtURL(folder + "/missing"));

    // For 4.3 there is no exclusion to apply, so the answer is false even though the folder
    // exists.
    Settings::shared().set("system_version", "4.3");
    EXPECT_FALSE(BaseDao::addSkipBackupAttributeToItemAtURL(folder));
}

TEST_F(DataRootTest, FirstStoreCreatesBothTablesWithTheirStatementsAndLaterOnesKeepThem)
{
    {
        // The inner scope ends the first store before the file is read from outside and opened
        // again.
        MagezineDao store;
        ASSERT_NE(store.db(), nullptr);
        auto model = std::make_shared<MagezineSaveModel>();
        model->sid = 7;
        ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(model));
    }
    storetest::RawDatabase raw(DataRoot::databasePath());
    // SQLite keeps the text of the statement that created a table, so the comparison is exact down
    // to the double blanks. Tidying the SQL in the store would break it.
    EXPECT_EQ(raw.value("select sql from sqlite_master where name = 'Magezine'"),
        "CREATE TABLE Magezine (id INTEGER PRIMARY KEY  AUTOINCREMENT  NOT NULL  UNIQUE , sid INTEGER NOT NULL , "
        "name VARCHAR,  filePath VARCHAR, logoPath VARCHAR, fileUrl VARCHAR, downloadState INTEGER,dateString  "
        "DATETIME,contentLength DOUBLE,percentDown FLOAT,readState INTEGER)");
    EXPECT_EQ(raw.value("select sql from sqlite_master where name = 'favorite'"),
        "CREATE TABLE favorite (id INTEGER PRIMARY KEY  NOT NULL , aid INTEGER, title VARCHAR, magid INTEGER, "
        "subhead VARCHAR)");

    MagezineDao second;
    // The row with sid 7 is still found, answering 0; a store without a connection answers 4, as
    // the next test shows.
    EXPECT_EQ(second.HasTheBookDownloadWithSid(7), 0);
    EXPECT_EQ(raw.value("select count(*) from sqlite_master where type = 'table' and name in ('Magezine', 'favorite')"),
        "2");
}

TEST_F(DataRootTest, AFileThatIsNotADatabaseGivesAStoreWithoutConnectionAndIsLeftAlone)
{
    ASSERT_TRUE(files::createDirectories(DataRoot::applicationFolder()));
    // SQLite looks at the content only on first use, not on opening, so the store has to use the
    // connection before it can tell that this is no database.
    std::string garbage(4096, 'x');
    ASSERT_TRUE(files::writeFileAtomically(DataRoot::databasePath(), garbage));

    MagezineDao store;
    EXPECT_EQ(store.db(), nullptr);
    // Without a connection each call still returns its own plain answer: 4, null, an empty list or
    // false.
    EXPECT_EQ(store.HasTheBookDownloadWithSid(1), 4);
    EXPECT_FALSE(store.getTheMagezineWithSid(1));
    EXPECT_TRUE(store.getAllTheMagezine().empty());
    EXPECT_FALSE(store.updateTheStateWithSid(1, 2));
    auto model = std::make_shared<MagezineSaveModel>();
    EXPECT_FALSE(store.addMagezineWithMagezinSaveModel(model));
    // The bytes must be unchanged, so the store may neither replace the file nor create its tables
    // over it.
    EXPECT_EQ(files::readFile(DataRoot::databasePath()), garbage);
}

}  // namespace
