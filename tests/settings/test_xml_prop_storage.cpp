// The XML property storage: values round-trip, other owners' sections survive, nothing is
// written when nothing changed, a failed write leaves the previous file intact, and a file that
// cannot be read as ours is left alone with a message that says so.

#include "settings/XmlPropStorage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

#include <sys/stat.h>

namespace vm {
namespace {

const QStringList kChain{QStringLiteral("TApplication"), QStringLiteral("PrintPreviewForm"),
                         QStringLiteral("PageSetupForm")};

QByteArray ReadAll(const QString& file)
{
    if (!QFileInfo(file).isFile()) // a pipe would block the test's own read
        return QByteArray();
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(XmlPropStorage, ValuesRoundTripAndOtherSectionsSurvive)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sub/.xml"));
    {
        TXmlPropStorage other(file, {QStringLiteral("TApplication"), QStringLiteral("OtherForm")});
        other.WriteString(QStringLiteral("Grid"), QStringLiteral("Width"), QStringLiteral("120"));
        ASSERT_TRUE(other.Save().Ok());
    }
    TXmlPropStorage s(file, kChain);
    ASSERT_TRUE(s.Load().Ok());
    EXPECT_EQ(s.Load().Error, TXmlPropError::None);
    s.WriteString(QStringLiteral("HeaderEdit"), QStringLiteral("Text"), QStringLiteral("<&>\"ทดสอบ\"\n"));
    s.WriteBool(QStringLiteral("LandBut"), QStringLiteral("Checked"), true);
    ASSERT_TRUE(s.Save().Ok());

    TXmlPropStorage back(file, kChain);
    ASSERT_TRUE(back.Load().Ok());
    EXPECT_EQ(back.ReadString(QStringLiteral("HeaderEdit"), QStringLiteral("Text"), {}),
              QStringLiteral("<&>\"ทดสอบ\"\n"));
    EXPECT_TRUE(back.ReadBool(QStringLiteral("LandBut"), QStringLiteral("Checked"), false));
    EXPECT_EQ(back.ReadString(QStringLiteral("Missing"), QStringLiteral("Text"), QStringLiteral("def")),
              QStringLiteral("def"));
    TXmlPropStorage other(file, {QStringLiteral("TApplication"), QStringLiteral("OtherForm")});
    ASSERT_TRUE(other.Load().Ok());
    EXPECT_EQ(other.ReadString(QStringLiteral("Grid"), QStringLiteral("Width"), {}), QStringLiteral("120"));

    // The same value again is no change: nothing to write.
    back.WriteBool(QStringLiteral("LandBut"), QStringLiteral("Checked"), true);
    EXPECT_FALSE(back.Modified());
}

TEST(XmlPropStorage, MissingAndFailedWritesAreReported)
{
    QTemporaryDir dir;
    TXmlPropStorage missing(dir.filePath(QStringLiteral(".xml")), kChain);
    EXPECT_EQ(missing.Load().Error, TXmlPropError::Missing);
    // An empty file holds nothing to keep: read as missing, and written.
    WriteAll(dir.filePath(QStringLiteral("empty.xml")), {});
    TXmlPropStorage empty(dir.filePath(QStringLiteral("empty.xml")), kChain);
    EXPECT_EQ(empty.Load().Error, TXmlPropError::Missing);
    empty.WriteString(QStringLiteral("A"), QStringLiteral("Text"), QStringLiteral("1"));
    EXPECT_TRUE(empty.Save().Ok());

    // A folder where the file should be: the write fails and says so.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/.xml")));
    TXmlPropStorage s(blocked + QStringLiteral("/.xml"), kChain);
    s.WriteString(QStringLiteral("A"), QStringLiteral("Text"), QStringLiteral("1"));
    EXPECT_EQ(s.Save().Error, TXmlPropError::WriteFailed);
    EXPECT_TRUE(s.Modified());
}

/// Qt's own namespace-aware reader: the file is well-formed XML with its namespaces declared.
bool QtReadsIt(const QByteArray& bytes)
{
    QXmlStreamReader r(bytes);
    while (!r.atEnd())
        r.readNext();
    return !r.hasError();
}

// Guards: a namespace-prefixed element saved in a form that does not load, and the next save
// dropping every other owner's section.
TEST(XmlPropStorage, NamespacePrefixedElementsSurviveASave)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral(".xml"));
    WriteAll(file, "<?xml version=\"1.0\"?>\n<CONFIG xmlns:a=\"urn:other\"><TApplication>"
                   "<a:Tool a:Width=\"3\"/><OtherForm><Grid Width=\"120\"/></OtherForm>"
                   "<PrintPreviewForm><PageSetupForm><LeftEdit Text=\"3\"/></PageSetupForm></PrintPreviewForm>"
                   "</TApplication></CONFIG>\n");
    for (int round = 0; round < 2; ++round) {
        TXmlPropStorage s(file, kChain);
        ASSERT_TRUE(s.Load().Ok()) << round;
        EXPECT_EQ(s.ReadString(QStringLiteral("LeftEdit"), QStringLiteral("Text"), {}), QStringLiteral("3"));
        s.WriteString(QStringLiteral("TopEdit"), QStringLiteral("Text"), QString::number(round));
        ASSERT_TRUE(s.Save().Ok());
        const QByteArray saved = ReadAll(file);
        EXPECT_TRUE(QtReadsIt(saved)) << saved.constData();
        EXPECT_TRUE(saved.contains("<a:Tool a:Width=\"3\"/>")) << saved.constData();
        TXmlPropStorage other(file, {QStringLiteral("TApplication"), QStringLiteral("OtherForm")});
        ASSERT_TRUE(other.Load().Ok());
        EXPECT_EQ(other.ReadString(QStringLiteral("Grid"), QStringLiteral("Width"), {}), QStringLiteral("120"));
    }
}

struct TForeignCase {
    const char* name;
    QByteArray bytes; ///< empty: made by the test (pipe, folder, size)
    TXmlPropError load;
};

void PrintTo(const TForeignCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotOurs : public testing::TestWithParam<TForeignCase> {};

TEST_P(NotOurs, IsLeftAloneAndTheMessageSaysSo)
{
    const TForeignCase& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral(".xml"));
    if (c.load == TXmlPropError::TooLarge)
        WriteAll(file, "<CONFIG>" + QByteArray(kMaxXmlPropFileBytes, ' ') + "</CONFIG>");
    else if (std::string_view(c.name) == "pipe")
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (std::string_view(c.name) == "folder")
        ASSERT_TRUE(QDir().mkpath(file));
    else
        WriteAll(file, c.bytes);
    const QByteArray before = ReadAll(file);

    TXmlPropStorage s(file, kChain);
    EXPECT_EQ(s.Load().Error, c.load); // returns at once, also for a pipe
    EXPECT_EQ(s.ReadString(QStringLiteral("LeftEdit"), QStringLiteral("Text"), QStringLiteral("2")),
              QStringLiteral("2"));
    s.WriteString(QStringLiteral("LeftEdit"), QStringLiteral("Text"), QStringLiteral("5"));
    const TXmlPropResult saved = s.Save();
    EXPECT_EQ(saved.Error, TXmlPropError::LeftAlone);
    EXPECT_TRUE(saved.Detail.startsWith(QStringLiteral("The settings were not stored: ") + file))
        << saved.Detail.toStdString();
    EXPECT_TRUE(saved.Detail.endsWith(QStringLiteral("so it was left as it is."))) << saved.Detail.toStdString();
    EXPECT_EQ(saved.Detail.count(file), 1) << "the file is named once: " << saved.Detail.toStdString();
    EXPECT_EQ(ReadAll(file), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotOurs,
    testing::Values(
        TForeignCase{"notWellFormed", "<CONFIG><TApplication></CONFIG>", TXmlPropError::Malformed},
        TForeignCase{"otherRoot", "<settings><TApplication/></settings>", TXmlPropError::Malformed},
        TForeignCase{"documentType", "<!DOCTYPE CONFIG [<!ENTITY x \"y\">]><CONFIG/>", TXmlPropError::Malformed},
        TForeignCase{"externalDocumentType", "<!DOCTYPE CONFIG SYSTEM \"/etc/passwd\"><CONFIG>&x;</CONFIG>",
                     TXmlPropError::Malformed},
        TForeignCase{"forbiddenReference", "<CONFIG><A Text=\"&#1;\"/></CONFIG>", TXmlPropError::Malformed},
        TForeignCase{"textInAnElement", "<CONFIG><TApplication>text</TApplication></CONFIG>", TXmlPropError::Malformed},
        TForeignCase{"cdata", "<CONFIG><![CDATA[x]]></CONFIG>", TXmlPropError::Malformed},
        TForeignCase{"otherEncoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-11\"?><CONFIG/>",
                     TXmlPropError::Malformed},
        TForeignCase{"notUtf8", "<CONFIG><A Text=\"\xA1\"/></CONFIG>", TXmlPropError::Malformed},
        TForeignCase{"forbiddenCharacter", "<CONFIG><A Text=\"\x01\"/></CONFIG>", TXmlPropError::Malformed},
        TForeignCase{"unknownEntity", "<CONFIG><A Text=\"&nbsp;\"/></CONFIG>", TXmlPropError::Malformed},
        TForeignCase{"tooDeep",
                     QByteArray("<CONFIG>") + QByteArray("<a>").repeated(80) + QByteArray("</a>").repeated(80) +
                         "</CONFIG>",
                     TXmlPropError::Malformed},
        TForeignCase{"tooLarge", {}, TXmlPropError::TooLarge}, TForeignCase{"pipe", {}, TXmlPropError::Unreadable},
        TForeignCase{"folder", {}, TXmlPropError::Unreadable}),
    [](const auto& info) { return std::string(info.param.name); });

// Values of any text survive: tabs and line breaks as references, characters XML forbids dropped
// (the file stays well-formed), invalid UTF-8 never reaches the file.
TEST(XmlPropStorage, AnyValueIsWrittenWellFormed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral(".xml"));
    TXmlPropStorage s(file, kChain);
    (void)s.Load();
    const QString value = QStringLiteral("a\tb\nc\r d") + QChar(0x01) + QChar(0xFFFE) + QStringLiteral("e&<>\"'");
    s.WriteString(QStringLiteral("HeaderEdit"), QStringLiteral("Text"), value);
    s.WriteString(QStringLiteral("bad name"), QStringLiteral("Text"), QStringLiteral("x")); // no element for it
    ASSERT_TRUE(s.Save().Ok());
    EXPECT_TRUE(QtReadsIt(ReadAll(file)));
    TXmlPropStorage back(file, kChain);
    ASSERT_TRUE(back.Load().Ok());
    EXPECT_EQ(back.ReadString(QStringLiteral("HeaderEdit"), QStringLiteral("Text"), {}),
              QStringLiteral("a\tb\nc\r de&<>\"'"));
}

// The storage is written byte for byte as Qt's XML writer (with its auto-formatting) wrote it,
// so files of earlier runs and of this one are the same form.
TEST(XmlPropStorage, WrittenFormIsTheStoredForm)
{
    TXmlNode root;
    root.name = "CONFIG";
    TXmlNode* form = root.AddChild("TApplication")->AddChild("PageSetupForm");
    form->AddChild("LeftEdit")->attributes = {{"Text", "2,5 <&> \"x\" \t\n"}};
    form->AddChild("CentBut")->attributes = {{"Checked", "True"}, {"Tag", "1"}};
    form->AddChild("Empty");

    QByteArray expected;
    QXmlStreamWriter w(&expected);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    const std::function<void(const TXmlNode&)> write = [&](const TXmlNode& n) {
        w.writeStartElement(QString::fromStdString(n.name));
        for (const auto& [k, v] : n.attributes)
            w.writeAttribute(QString::fromStdString(k), QString::fromStdString(v));
        for (const auto& c : n.children)
            write(*c);
        w.writeEndElement();
    };
    write(root);
    w.writeEndDocument();
    EXPECT_EQ(XmlPropText(root), expected.toStdString());
}

} // namespace
} // namespace vm
