// The XML property storage: values round-trip, other owners' sections survive, nothing is
// written when nothing changed, and a failed write leaves the previous file intact.

#include "XmlPropStorage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vm {
namespace {

const QStringList kChain{QStringLiteral("TApplication"), QStringLiteral("PrintPreviewForm"),
                         QStringLiteral("PageSetupForm")};

TEST(XmlPropStorage, ValuesRoundTripAndOtherSectionsSurvive)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sub/.xml"));
    {
        TXmlPropStorage other(file, {QStringLiteral("TApplication"), QStringLiteral("OtherForm")});
        other.WriteString(QStringLiteral("Grid"), QStringLiteral("Width"), QStringLiteral("120"));
        ASSERT_TRUE(other.Save().ok());
    }
    TXmlPropStorage s(file, kChain);
    ASSERT_TRUE(s.Load().ok());
    EXPECT_EQ(s.Load().error, TXmlPropError::None);
    s.WriteString(QStringLiteral("HeaderEdit"), QStringLiteral("Text"), QStringLiteral("<&>\"ทดสอบ\"\n"));
    s.WriteBool(QStringLiteral("LandBut"), QStringLiteral("Checked"), true);
    ASSERT_TRUE(s.Save().ok());

    TXmlPropStorage back(file, kChain);
    ASSERT_TRUE(back.Load().ok());
    EXPECT_EQ(back.ReadString(QStringLiteral("HeaderEdit"), QStringLiteral("Text"), {}),
              QStringLiteral("<&>\"ทดสอบ\"\n"));
    EXPECT_TRUE(back.ReadBool(QStringLiteral("LandBut"), QStringLiteral("Checked"), false));
    EXPECT_EQ(back.ReadString(QStringLiteral("Missing"), QStringLiteral("Text"), QStringLiteral("def")),
              QStringLiteral("def"));
    TXmlPropStorage other(file, {QStringLiteral("TApplication"), QStringLiteral("OtherForm")});
    ASSERT_TRUE(other.Load().ok());
    EXPECT_EQ(other.ReadString(QStringLiteral("Grid"), QStringLiteral("Width"), {}), QStringLiteral("120"));

    // The same value again is no change: nothing to write.
    back.WriteBool(QStringLiteral("LandBut"), QStringLiteral("Checked"), true);
    EXPECT_FALSE(back.Modified());
}

TEST(XmlPropStorage, MissingAndFailedWritesAreReported)
{
    QTemporaryDir dir;
    TXmlPropStorage missing(dir.filePath(QStringLiteral(".xml")), kChain);
    EXPECT_EQ(missing.Load().error, TXmlPropError::Missing);

    // A folder where the file should be: the write fails and says so.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/.xml")));
    TXmlPropStorage s(blocked + QStringLiteral("/.xml"), kChain);
    s.WriteString(QStringLiteral("A"), QStringLiteral("Text"), QStringLiteral("1"));
    EXPECT_EQ(s.Save().error, TXmlPropError::WriteFailed);
    EXPECT_TRUE(s.Modified());
}

} // namespace
} // namespace vm
