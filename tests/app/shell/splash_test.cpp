// The version reader and the splash window's two labels.
#include "app/shell/file_version.h"
#include "app/shell/frm_splash.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

// An empty name selects the running program, and FileName then reports applicationFilePath.
TEST(FileVersion, RunningProgramHasItsBlock)
{
    TFileVersion version;
    version.SetFileName(QString());
    EXPECT_FALSE(version.Empty());
    EXPECT_EQ(version.FileName(), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(version.FileVersion()).hasMatch())
        << version.FileVersion().toStdString();
    EXPECT_FALSE(version.LegalCopyright().isEmpty());
    EXPECT_EQ(version.ProductName(), QStringLiteral("Karvelin"));
    // A key the block does not hold.
    EXPECT_EQ(version.Comments(), QString());
    EXPECT_EQ(version.VersionValue(QStringLiteral("NoSuchKey")), QString());
}

// /bin/sh carries no version block, so Empty is true and each field reads empty. Setting that name
// after the program's own drops the earlier block rather than keeping it.
TEST(FileVersion, FileWithoutVersionInformation)
{
    TFileVersion version;
    version.SetFileName(QString());
    version.SetFileName(QStringLiteral("/bin/sh"));
    EXPECT_TRUE(version.Empty());
    EXPECT_EQ(version.FileVersion(), QString());
    EXPECT_EQ(version.LegalCopyright(), QString());
    // Setting the name again loads the block afresh.
    version.SetFileName(QCoreApplication::applicationFilePath());
    EXPECT_FALSE(version.Empty());
}

TEST(Splash, ShowsVersionAndLegalNotice)
{
    TfrmSplash splash;
    splash.FormShow();
    EXPECT_EQ(splash.lblVersion->text(), QStringLiteral("Version: ") + splash.verFile.FileVersion());
    EXPECT_EQ(splash.lblCopyright->text(), splash.verFile.LegalCopyright());
    EXPECT_EQ(splash.size(), QSize(710, 450));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
}
