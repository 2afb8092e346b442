// Pictures of the HTML page: file addresses to paths, data: addresses decoded, names of web pictures, the part
// kept under the picture folder on import, free names, the copies themselves (folders made, same file, same
// bytes, data: pictures written out, failures keep the address).

#include "core/editor/picture_copy.h"
#include "core/editor/picture_paths.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

using sorvanta::test::readFileBytes;
using sorvanta::test::testHome;
using sorvanta::test::writeFileBytes;

// path is nullopt when the address does not name a local file.
struct AddressCase {
    const char* name;
    QString address;
    std::optional<QString> path;
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class LocalPathTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LocalPathTest, MapsFileAddresses)
{
    EXPECT_EQ(LocalPathOfAddress(GetParam().address), GetParam().path);
}

// With two slashes, "home" is kept as the first path folder. localhost is dropped, and the scheme
// matches in any letter case. Query and fragment are cut, and percent escapes are decoded. An
// encoded NUL is refused rather than decoded. Web, data and relative addresses give no path.
INSTANTIATE_TEST_SUITE_P(Addresses, LocalPathTest, ::testing::Values(
    AddressCase{"three_slashes", "file:///home/ann/a.png", "/home/ann/a.png"},
    AddressCase{"two_slashes", "file://home/ann/a.png", "/home/ann/a.png"},
    AddressCase{"localhost", "file://localhost/srv/p.gif", "/srv/p.gif"},
    AddressCase{"scheme_in_capitals", "FILE:///Srv/P.GIF", "/Srv/P.GIF"},
    AddressCase{"percent_encoded", "file:///tmp/my%20pics/caf%C3%A9%231.png", "/tmp/my pics/caf\u00e9#1.png"},
    AddressCase{"query_cut", "file:///tmp/a.png?x=1#top", "/tmp/a.png"},
    AddressCase{"absolute_path", "/tmp/a b.png", "/tmp/a b.png"},
    AddressCase{"nul_rejected", "file:///tmp/a%00.png", std::nullopt},
    AddressCase{"remote", "http://example.com/a.png", std::nullopt},
    AddressCase{"data", "data:image/gif;base64,R0lG", std::nullopt},
    AddressCase{"relative", "img/a.png", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// bytes is nullopt when the address is refused; type is then not checked.
struct DataCase {
    const char* name;
    QString address;
    std::optional<QByteArray> bytes;
    QString type;
};

void PrintTo(const DataCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataAddressTest : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataAddressTest, DecodesPicturesOnly)
{
    // 16 is the byte cap. over_the_cap has 24 base64 characters with one pad, which decode to 17
    // bytes, one over the cap.
    const std::optional<DataPicture> picture = DecodeDataAddress(GetParam().address, 16);
    ASSERT_EQ(picture.has_value(), GetParam().bytes.has_value());
    if (picture) {
        EXPECT_EQ(picture->bytes, *GetParam().bytes);
        EXPECT_EQ(picture->mediaType, GetParam().type);
    }
}

// The media type comes back lower-cased, so Image/GIF gives image/gif, and base64 skips line
// breaks and spaces. Without ;base64 the data is percent-decoded. Text types, a missing type, bad
// or empty base64 and a missing comma are all refused.
INSTANTIATE_TEST_SUITE_P(Addresses, DataAddressTest, ::testing::Values(
    DataCase{"base64", "data:image/png;base64,cGljdHVyZQ==", "picture", "image/png"},
    DataCase{"base64_with_line_breaks_and_case", "DATA:Image/GIF;Base64,cGlj\r\n dHVy ZQ==", "picture", "image/gif"},
    DataCase{"percent_encoded", "data:image/svg+xml;charset=utf-8,%3Csvg%2F%3E", "<svg/>", "image/svg+xml"},
    DataCase{"not_a_picture", "data:text/html;base64,PGI+", std::nullopt, ""},
    DataCase{"no_type_is_text", "data:,hello", std::nullopt, ""},
    DataCase{"bad_base64", "data:image/png;base64,cGl*jdA==", std::nullopt, ""},
    DataCase{"empty", "data:image/png;base64,", std::nullopt, ""},
    DataCase{"over_the_cap", "data:image/png;base64,MDEyMzQ1Njc4OWFiY2RlZmc=", std::nullopt, ""},
    DataCase{"no_comma", "data:image/png;base64", std::nullopt, ""},
    DataCase{"file_address", "file:///a.png", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebPictureNameTest, LastSegmentMadeSafeWithTheTypesExtension)
{
    // Defaults the type to image/png, whose extension a name lacking one receives.
    const auto name = [](const char* address, const char* type = "image/png") {
        return PictureNameOfWebAddress(QUrl(QString::fromUtf8(address)), type);
    };
    EXPECT_EQ(name("https://a.example/img/logo.gif"), "logo.gif");
    // Query and fragment play no part in the name.
    EXPECT_EQ(name("https://a.example/img/logo.gif?size=2#x"), "logo.gif");
    // Parameters after ';' are ignored, and image/jpeg gives the .jpg extension.
    EXPECT_EQ(name("https://a.example/show?id=3", "image/jpeg; charset=x"), "show.jpg");
    // With no last segment, the name is "picture" plus the type's extension.
    EXPECT_EQ(name("https://a.example/", "image/webp"), "picture.webp");
    EXPECT_EQ(name("https://a.example/a%2F..%2F..%2Fetc%2Fpasswd"), "passwd.png");   // no way out
    EXPECT_EQ(name("https://a.example/%E6%97%A5%E6%9C%AC.png"), u"日本.png"_qs);
    // Control characters such as an encoded tab are dropped from the name.
    EXPECT_EQ(name("https://a.example/tab%09name.png"), "tabname.png");
    EXPECT_EQ(name("https://a.example/..", "image/gif"), "picture.gif");
    // A type that is not a picture adds no extension.
    EXPECT_EQ(name("https://a.example/noext", "application/octet-stream"), "noext");
    // 300 x's are cut to 100, and the extension is kept after the cut.
    EXPECT_EQ(name(("https://a.example/" + std::string(300, 'x') + ".png").c_str()), QString(100, 'x') + ".png");
}

struct PartCase {
    const char* name;
    QString base, source, part;
};

void PrintTo(const PartCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImportedPartTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(ImportedPartTest, KeepsSubFoldersInsideTheBaseOnly)
{
    // Only a source inside the base keeps its sub-folders. Any other source comes back as its bare
    // file name.
    EXPECT_EQ(ImportedPicturePart(GetParam().base, GetParam().source), GetParam().part);
}

// Comparison is letter-case sensitive. /site2 is not inside /site. A path that climbs out with ..
// falls back to the bare name.
INSTANTIATE_TEST_SUITE_P(Parts, ImportedPartTest, ::testing::Values(
    PartCase{"same_folder", "/site", "/site/a.png", "a.png"},
    PartCase{"sub_folders", "/site/", "/site/img/small/a.png", "img/small/a.png"},
    PartCase{"elsewhere", "/site", "/other/img/a.png", "a.png"},
    PartCase{"letter_case_counts", "/Site", "/site/img/a.png", "a.png"},
    PartCase{"prefix_is_not_a_folder", "/site", "/site2/img/a.png", "a.png"},
    PartCase{"climbing_out", "/site", "/site/img/../../etc/a.png", "a.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FreePictureNameTest, NumbersTakenNamesAndReusesAcceptedOnes)
{
    const QString folder = testHome() + "pics";
    ASSERT_TRUE(QDir().mkpath(folder + "/sub.d"));
    // The third argument can accept an existing file as reusable; this one never does.
    const auto never = [](const QString&) { return false; };
    EXPECT_EQ(FreePictureName(folder, "a.png", never), "a.png");
    writeFileBytes(folder + "/a.png", "1");
    writeFileBytes(folder + "/a-1.png", "2");
    // With a.png and a-1.png taken, numbering goes on to a-2.png.
    EXPECT_EQ(FreePictureName(folder, "a.png", never), "a-2.png");
    // a.png is not accepted, so numbering moves on. a-1.png is accepted, so its name is reused
    // rather than skipped.
    EXPECT_EQ(FreePictureName(folder, "a.png", [&](const QString& path) { return path.endsWith("a-1.png"); }),
              "a-1.png");
    writeFileBytes(folder + "/README", "x");
    // A name without an extension gets its number at the end.
    EXPECT_EQ(FreePictureName(folder, "README", never), "README-1");
    writeFileBytes(folder + "/sub.d/pic", "x");
    // The dot in the folder sub.d is not read as an extension, so the number goes after pic.
    EXPECT_EQ(FreePictureName(folder, "sub.d/pic", never), "sub.d/pic-1");
}

class PictureCopyTest : public ::testing::Test {
protected:
    QString folder() const { return testHome() + "Mailing"; }
};

TEST_F(PictureCopyTest, CopiesIntoEveryMissingFolderLevel)
{
    const QString source = testHome() + "site/img/a b.png";
    ASSERT_TRUE(QDir().mkpath(testHome() + "site/img"));
    writeFileBytes(source, "picture");
    // The third argument is the part under the folder, and both img and deep are created for it.
    const auto copy = CopyPictureInto(QUrl::fromLocalFile(source).toString(), folder(), "img/deep/a b.png");
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, folder() + "/img/deep/a b.png");
    EXPECT_EQ(readFileBytes(*copy), "picture");
}

TEST_F(PictureCopyTest, TakenNameGetsAFreeOneAndSameBytesAreReused)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    writeFileBytes(folder() + "/logo.png", "another picture");
    writeFileBytes(testHome() + "logo.png", "our picture");
    // logo.png is taken by other bytes, so the copy becomes logo-1.png and the existing file is
    // left untouched.
    const auto copy = CopyPictureToFolder(testHome() + "logo.png", folder());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, folder() + "/logo-1.png");
    EXPECT_EQ(readFileBytes(folder() + "/logo.png"), "another picture");
    EXPECT_EQ(CopyPictureToFolder(testHome() + "logo.png", folder()), folder() + "/logo-1.png");   // no third copy
    EXPECT_FALSE(QFile::exists(folder() + "/logo-2.png"));
}

TEST_F(PictureCopyTest, CopyOntoItselfSucceeds)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    writeFileBytes(folder() + "/self.gif", "gif");
    // Copying a file onto its own path returns that path and leaves its bytes as they were.
    EXPECT_EQ(CopyPictureToFolder(QUrl::fromLocalFile(folder() + "/self.gif").toString(), folder()),
              folder() + "/self.gif");
    EXPECT_EQ(readFileBytes(folder() + "/self.gif"), "gif");
}

TEST_F(PictureCopyTest, ImportRewritesCopiesAndKeepsWhatCannotBeCopied)
{
    const QString site = testHome() + "site";
    ASSERT_TRUE(QDir().mkpath(site + "/img"));
    writeFileBytes(site + "/img/in.png", "in");
    writeFileBytes(testHome() + "out.png", "out");
    // One source of each kind: inside the site, outside it, missing, on the web, and a data:
    // address.
    const QStringList sources = {
        QUrl::fromLocalFile(site + "/img/in.png").toString(QUrl::FullyEncoded),
        QUrl::fromLocalFile(testHome() + "out.png").toString(QUrl::FullyEncoded),
        QUrl::fromLocalFile(site + "/gone.png").toString(QUrl::FullyEncoded),
        "http://127.0.0.1:9/remote.png",
        "data:image/gif;base64,R0lG",
    };
    // The result has one entry per source, in the same order.
    const QStringList result = ImportPictures(sources, site, folder());
    ASSERT_EQ(result.size(), sources.size());
    // A picture under the site base keeps img/, while one outside the site is stored under its
    // bare name.
    EXPECT_EQ(result[0], QUrl::fromLocalFile(folder() + "/img/in.png").toString(QUrl::FullyEncoded));
    EXPECT_EQ(result[1], QUrl::fromLocalFile(folder() + "/out.png").toString(QUrl::FullyEncoded));
    EXPECT_EQ(result.mid(2, 2), sources.mid(2, 2));   // a missing file and a web address keep their address
    // A data: address carries no name, so the picture is named from its type as picture.gif, and
    // its decoded bytes are written out.
    EXPECT_EQ(result[4], QUrl::fromLocalFile(folder() + "/picture.gif").toString(QUrl::FullyEncoded));
    EXPECT_EQ(readFileBytes(folder() + "/picture.gif"), "GIF");
    EXPECT_EQ(readFileBytes(folder() + "/img/in.png"), "in");
    // A missing source creates nothing under the folder.
    EXPECT_FALSE(QFile::exists(folder() + "/gone.png"));
}

}  // namespace
