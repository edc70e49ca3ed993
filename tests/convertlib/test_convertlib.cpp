// libqzconvert32.so as another program sees it: exactly four exported names, no static
// constructors, and the four functions working through dlopen on a real file descriptor.
#include "project/ProjectFixtures.h"
#include "project/QzConvert.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace vm {
namespace {

const char* const kLibrary = VM_QZCONVERT32_PATH;

std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe))
        out += buf.data();
    ::pclose(pipe);
    return out;
}

TEST(ConvertLib, ExportsExactlyTheFourFunctions)
{
    const std::string listing = RunCommand(std::string("nm -D --defined-only ") + kLibrary);
    std::set<std::string> names;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t blank = line.rfind(' ');
        names.insert(line.substr(blank + 1));
    }
    EXPECT_EQ(names,
              (std::set<std::string>{"GetFileHeader", "GetProjInfoHeader", "GetUTMProjection", "ReadOldTraverseFile"}))
        << listing;
}

#ifndef VM_SANITIZE_BUILD
// Loading the library must run none of its code (the sanitizers add constructors of their own).
TEST(ConvertLib, HasNoStaticConstructors)
{
    const std::string symbols = RunCommand(std::string("nm ") + kLibrary);
    ASSERT_FALSE(symbols.empty());
    EXPECT_EQ(symbols.find("_GLOBAL__sub_I"), std::string::npos) << symbols;
}
#endif

class Library {
  public:
    Library() : FHandle(::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        if (FHandle)
            ::dlclose(FHandle);
    }
    bool Loaded() const { return FHandle != nullptr; }
    template <class F> F* Get(const char* name) const { return reinterpret_cast<F*>(::dlsym(FHandle, name)); }

  private:
    void* FHandle;
};

TEST(ConvertLib, ReadsAnOlderFileThroughDlopen)
{
    Library lib;
    ASSERT_TRUE(lib.Loaded()) << ::dlerror();
    auto* read = lib.Get<std::uint8_t(std::int32_t)>("ReadOldTraverseFile");
    auto* getHeader = lib.Get<void(void*)>("GetFileHeader");
    auto* getInfo = lib.Get<void(void*)>("GetProjInfoHeader");
    auto* getUtm = lib.Get<void(void*)>("GetUTMProjection");
    ASSERT_TRUE(read && getHeader && getInfo && getUtm);

    test::TTempDir dir;
    test::TOldFileSpec good;
    good.texts[0] = test::ThaiToCp874(u"โครงการ");
    good.datumIndex = 4;
    good.applyUtm = 1;
    good.meanElevation = EncodeExtended80(12.5);
    good.scaleFactor = EncodeExtended80(0.9996);
    good.meanLatitude = EncodeExtended80(13.75);
    test::TOldFileSpec bad = good;
    bad.scaleFactor = test::Ext80(false, 0x7FFF, 0x8000000000000000ull); // infinity
    test::WriteBytes(dir / "good.trv", test::OldFile(good));
    test::WriteBytes(dir / "bad.trv", test::OldFile(bad));

    EXPECT_EQ(read(0), 0); // nothing read yet
    const int fd = ::open((dir / "good.trv").c_str(), O_RDONLY);
    ASSERT_GT(fd, 0);
    EXPECT_EQ(read(fd), 1);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 2642); // the caller's handle, neither closed nor rewound
    ::close(fd);

    TVornakelMaxAppHeader header;
    TVornakelMaxInfoHeader info;
    TUTMProjectionPacked utm;
    getHeader(&header);
    getInfo(&info);
    getUtm(&utm);
    EXPECT_TRUE(HasOldSignature(header));
    EXPECT_EQ(info.Text(TVornakelMaxInfoHeader::szProjectName), test::ThaiToCp874(u"โครงการ")); // not converted
    EXPECT_EQ(info.cDatumIndex(), 4);
    EXPECT_EQ(utm.bytes[0], 1);
    EXPECT_EQ(utm.MeanElevation(), 12.5);
    EXPECT_EQ(utm.ConstantScaleFactor(), 0.9996);
    EXPECT_EQ(utm.MeanLatitude(), 13.75);
    EXPECT_EQ(read(0), 1); // handle 0: the previous result

    // A value that is no finite number: 0, and the earlier records are gone.
    const int badFd = ::open((dir / "bad.trv").c_str(), O_RDONLY);
    ASSERT_GT(badFd, 0);
    EXPECT_EQ(read(badFd), 0);
    ::close(badFd);
    EXPECT_EQ(read(0), 0);
    TUTMProjectionPacked untouched;
    untouched.bytes.fill(0x5A);
    getUtm(&untouched);
    EXPECT_EQ(untouched.bytes[0], 0x5A);
    getUtm(nullptr); // a null record is ignored
}

} // namespace
} // namespace vm
