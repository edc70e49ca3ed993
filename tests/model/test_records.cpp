// Byte layout of the four stored records: every offset pinned by hex.

#include "model/Records.h"

#include "base/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace vm;

namespace {

template <std::size_t N> std::string Hex(const TPackedRecord<N>& r, std::size_t off, std::size_t len)
{
    std::string s;
    char b[4];
    for (std::size_t i = off; i < off + len; ++i) {
        std::snprintf(b, sizeof b, "%02x", r.bytes[i]);
        s += b;
    }
    return s;
}

} // namespace

TEST(Records, UtmRecordLayout)
{
    TUTMProjectionPacked u;
    u.SetApplyUTM(true);
    u.SetUseMeanElev(false);
    u.SetMeanElevation(12.5);
    u.SetConstantScaleFactor(0.9996);
    u.SetMeanLatitude(-1.0);
    //                   Apply Mean  12.5 (LE double)    0.9996             -1.0
    EXPECT_EQ(Hex(u, 0, 26), "01"
                             "00"
                             "0000000000002940"
                             "789ca223b9fcef3f"
                             "000000000000f0bf");
    EXPECT_DOUBLE_EQ(u.MeanElevation(), 12.5);
    EXPECT_DOUBLE_EQ(u.ConstantScaleFactor(), 0.9996);
    u.bytes[1] = 7; // any non-zero byte reads as true and stays as it is
    EXPECT_TRUE(u.UseMeanElev());
    EXPECT_EQ(u.bytes[1], 7);
}

TEST(Records, DatumRecordLayout)
{
    TDatumInfo d;
    d.SetcDatumIndex(1);
    d.SetcEllipsoidIndex(-2);
    d.SetdUserSemi(6378137.0);
    d.SetdUserFlat(298.25722);
    d.SetszReserved1("ab");
    d.SetszReserved2("xyz");
    EXPECT_EQ(Hex(d, 0, 8), "01000000"
                            "feffffff");
    EXPECT_EQ(Hex(d, 8, 8), "00000040a6545841");
    EXPECT_EQ(Hex(d, 16, 8), "09feb7921da47240");
    EXPECT_EQ(Hex(d, 24, 4), "02616200");
    EXPECT_EQ(Hex(d, 279, 5), "0378797a00");
    EXPECT_EQ(d.szReserved2(), "xyz");
}

TEST(Records, AppHeaderShortStrings)
{
    using H = TVornakelMaxAppHeaderPacked;
    H h;
    for (int f = 0; f < 10; ++f)
        h.Set(static_cast<H::Field>(f), "F" + std::to_string(f));
    for (int f = 0; f < 10; ++f) {
        const std::size_t off = static_cast<std::size_t>(f) * 129;
        EXPECT_EQ(Hex(h, off, 4), "0246" + Hex(h, off + 2, 1) + "00") << "field " << f;
        EXPECT_EQ(h.bytes[off + 2], '0' + f);
    }
    EXPECT_EQ(H::Offset(H::szComments), 1161u);
    // A length byte above the capacity is clamped; text past the length is no text.
    h.bytes[0] = 200;
    EXPECT_EQ(h.Get(H::szCompanyName).size(), 128u);
    // A cut never splits a UTF-8 character (Thai letters are 3 bytes).
    std::string thai;
    for (int i = 0; i < 50; ++i)
        thai += "\xE0\xB8\x81";
    h.Set(H::szComments, thai);
    EXPECT_EQ(h.Get(H::szComments).size(), 126u);
}

TEST(Records, Signature)
{
    using H = TVornakelMaxAppHeaderPacked;
    H h;
    h.Set(H::szProductName, "Vornakel Max");
    h.Set(H::szLegalCopyright, "2001 by Wendrok Tallisk");
    EXPECT_TRUE(HasProjectSignature(h));
    h.Set(H::szProductName, "Vornakel Max ");
    EXPECT_FALSE(HasProjectSignature(h));
    h.Set(H::szProductName, "vornakel max");
    EXPECT_FALSE(HasProjectSignature(h));
}

TEST(Records, InfoHeaderUtf16Fields)
{
    using I = TVornakelMaxInfoHeaderPackedEx;
    I info;
    const std::size_t offsets[] = {0, 1024, 2048, 3072, 3328, 3584, 3840, 4096, 4352};
    const std::size_t caps[] = {512, 512, 512, 128, 128, 128, 128, 128, 2048};
    for (int f = 0; f < 9; ++f) {
        EXPECT_EQ(I::Offset(static_cast<I::Field>(f)), offsets[f]);
        EXPECT_EQ(I::Capacity(static_cast<I::Field>(f)), caps[f]);
        info.Set(static_cast<I::Field>(f), u"A\u0E01");
        EXPECT_EQ(Hex(info, offsets[f], 6), "4100010e0000") << "field " << f;
    }
    info.SetFDisplayMinusAngleSep(true);
    EXPECT_EQ(info.bytes[8448], 1);

    // A text that fills the whole capacity has no terminator and reads back whole.
    info.Set(I::szLoopNo, std::u16string(128, u'x'));
    EXPECT_EQ(info.Get(I::szLoopNo).size(), 128u);
    EXPECT_EQ(info.bytes[3840], 'A'); // the next field is untouched
    // A surrogate pair that would be cut at the capacity is left out whole.
    std::u16string pairs = std::u16string(127, u'x') + u"\U0001F600";
    info.Set(I::szLoopNo, pairs);
    EXPECT_EQ(info.Get(I::szLoopNo), std::u16string(127, u'x'));
    info.Set(I::szProjectName, Utf8ToUtf16("\xE0\xB8\x81"));
    EXPECT_EQ(info.GetUtf8(I::szProjectName), "\xE0\xB8\x81");
}

TEST(Records, CopiesAndComparesByteForByte)
{
    TDatumInfo a;
    a.bytes[100] = 0x5A; // inside a reserved field, past its text
    TDatumInfo b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(b.bytes[100], 0x5A);
    b.SetdUserSemi(1.0);
    EXPECT_NE(a, b);
}
