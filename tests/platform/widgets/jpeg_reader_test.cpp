// The JPEG reader on real pictures (made by cjpeg and Pillow, see data/jpeg/make_fixtures.py): baseline,
// progressive, greyscale, Adobe CMYK and an EXIF-rotated picture decode upright with their colours and agree
// with Qt's own JPEG plug-in; a truncated one decodes as far as it goes; headers that claim gigapixels, and
// bytes that are no JPEG, are refused within a small memory bound. Also the DCT scaling and the EXIF parser
// on malformed segments.

#include "platform/widgets/jpeg_reader.h"
#include "tests/support/resource_meter.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace {

using sorvanta::test::kMegabyte;
using sorvanta::test::sanitizerAllowance;

// Builds the fixture's path under the source tree's platform/widgets/data/jpeg/ folder, with name
// appended as Latin-1, and reads its bytes.
QByteArray fixture(const char* name)
{
    return sorvanta::test::readExistingFileBytes(sorvanta::test::sourcePath(QStringLiteral("platform/widgets/data/jpeg/")
                                                                             + QLatin1String(name)));
}

// The picture the decoded image must show, checked at the centre of each quadrant; Any skips the
// colour check and is used for the truncated and refused fixtures.
enum class Look {
    Quadrants,   // red, green / blue, white, upright
    Grey,        // the same quadrants in grey
    Any,
};

// One fixture and what readJpeg must report for it: the error, the size (for refused pictures the
// size the header claims), whether decoding finished, and the look to check.
struct JpegCase {
    const char* name;
    const char* file;
    JpegPicture::Error error;
    QSize size;
    bool complete;
    Look look;
};

// Gives gtest the case name for test names and failure messages instead of a dump of the struct's
// bytes.
void PrintTo(const JpegCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegReaderTest : public ::testing::TestWithParam<JpegCase> {};

// Compares each channel on its own and ignores alpha, allowing 40 of 255 either way for JPEG loss
// and differing colour conversion; for example (232, 16, 16) against pure red differs by 23, 16
// and 16 and passes.
bool near(QRgb actual, QRgb expected)
{
    constexpr int kTolerance = 40;
    return std::abs(qRed(actual) - qRed(expected)) <= kTolerance && std::abs(qGreen(actual) - qGreen(expected)) <= kTolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= kTolerance;
}

// Samples quadrant centres in the order top-left, top-right, bottom-left, bottom-right; on 48 x
// 32, index 3 gives (24 + 12, 16 + 8) = (36, 24). For grey pictures the expected colour becomes
// its luma with the 0.299/0.587/0.114 weights, so red is expected as grey 76.
void expectQuadrants(const QImage& image, bool grey)
{
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int index = 0; index < 4; ++index) {
        const QPoint centre((index % 2) * image.width() / 2 + image.width() / 4,
                            (index / 2) * image.height() / 2 + image.height() / 4);
        QRgb expected = colours[index];
        if (grey) {
            const int luma = qRound(0.299 * qRed(expected) + 0.587 * qGreen(expected) + 0.114 * qBlue(expected));
            expected = qRgb(luma, luma, luma);
        }
        EXPECT_TRUE(near(image.pixel(centre), expected))
            << "quadrant " << index << ": " << std::hex << image.pixel(centre) << " for " << expected;
    }
}

// Qt's plug-in decodes with its own colour conversion and EXIF handling: the two must show the same picture.
void expectSameAsQt(const QImage& ours, const QByteArray& bytes)
{
    // Qt's reader gets the same bytes through a buffer, with auto-transform on so that an
    // EXIF-rotated picture comes out upright like ours.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    // Converting both images to RGB32 makes pixel() comparable whatever format each decoder chose.
    const QImage theirs = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(theirs.isNull()) << reader.errorString().toStdString();
    // Sizes must agree before pixels are compared; then every third pixel in each direction is
    // checked, about 53,400 comparisons for the 800 x 600 picture.
    ASSERT_EQ(ours.size(), theirs.size());
    const QImage mine = ours.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < mine.height(); y += 3)
        for (int x = 0; x < mine.width(); x += 3)
            ASSERT_TRUE(near(mine.pixel(x, y), theirs.pixel(x, y))) << x << "," << y;
}

TEST_P(JpegReaderTest, DecodesOrRefusesWithinBounds)
{
    const JpegCase& c = GetParam();
    const QByteArray bytes = fixture(c.file);
    JpegPicture picture;
    // Only the decode runs inside the meter. The 24-megabyte bound, scaled by
    // sanitizerAllowance(), proves the gigapixel claims are refused before their pixels are
    // allocated: 65500 x 65500 at four bytes each would be about 17 gigabytes.
    const sorvanta::test::ResourceUse use = sorvanta::test::measureResources([&] { picture = readJpeg(bytes); });
    EXPECT_LT(use.peakGrowthBytes, 24 * kMegabyte * sanitizerAllowance());
    EXPECT_LT(use.seconds, 2 * sanitizerAllowance());
    // Streaming errorString makes a failing case show the reader's own reason.
    EXPECT_EQ(picture.error, c.error) << picture.errorString.toStdString();
    EXPECT_EQ(picture.size, c.size);
    // A refusal must leave a null image and a non-empty reason; complete and look are not checked
    // for these cases.
    if (c.error != JpegPicture::Error::None) {
        EXPECT_TRUE(picture.image.isNull());
        EXPECT_FALSE(picture.errorString.isEmpty());
        return;
    }
    EXPECT_EQ(picture.complete, c.complete);
    ASSERT_EQ(picture.image.size(), c.size);
    if (c.look != Look::Any)
        expectQuadrants(picture.image, c.look == Look::Grey);
    // Only fully decoded pictures are compared with Qt's plug-in; the truncated one is checked for
    // size and completeness alone.
    if (c.complete)
        expectSameAsQt(picture.image, bytes);
}

using Error = JpegPicture::Error;

// The two TooLarge cases expect the size their header claims; the GIF named .jpg expects an empty
// size.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, JpegReaderTest,
    ::testing::Values(
        JpegCase{"baseline", "baseline.jpg", Error::None, {48, 32}, true, Look::Quadrants},
        JpegCase{"progressive", "progressive.jpg", Error::None, {48, 32}, true, Look::Quadrants},
        JpegCase{"greyscale", "greyscale.jpg", Error::None, {48, 32}, true, Look::Grey},
        JpegCase{"adobe_cmyk", "cmyk.jpg", Error::None, {48, 32}, true, Look::Quadrants},
        JpegCase{"exif_rotated", "exif_rotated.jpg", Error::None, {48, 32}, true, Look::Quadrants},
        JpegCase{"large", "large.jpg", Error::None, {800, 600}, true, Look::Quadrants},
        JpegCase{"truncated", "truncated.jpg", Error::None, {800, 600}, false, Look::Any},
        JpegCase{"claims_65500_square", "huge_claim.jpg", Error::TooLarge, {65500, 65500}, true, Look::Any},
        JpegCase{"progressive_claims_9000_square", "progressive_huge_claim.jpg", Error::TooLarge, {9000, 9000}, true,
                 Look::Any},
        JpegCase{"gif_named_jpg", "not_a_jpeg.jpg", Error::NotJpeg, {}, true, Look::Any}),
    [](const auto& info) { return std::string(info.param.name); });

// The second argument is the box to fit. As the cases show, the decoded size is the smallest
// eighth that covers the picture scaled into the box at its own shape: 120 x 200 asks for 120 x
// 90, 1/8 gives only 100 x 75, so 2/8 gives 200 x 150.
TEST(JpegReaderScalingTest, DctScalesToTheSmallestSizeThatCoversTheBox)
{
    const QByteArray large = fixture("large.jpg");   // 800 x 600
    struct { QSize fit; QSize decoded; } cases[] = {
        {{100, 100}, {100, 75}},    // 1/8
        {{120, 200}, {200, 150}},   // 1/8 is 100 wide: 2/8
        {{400, 300}, {400, 300}},   // 4/8
        {{2000, 2000}, {800, 600}}, // never larger than the picture
        {{}, {800, 600}},
    };
    for (const auto& c : cases) {
        // An empty box decodes at full size.
        const JpegPicture picture = readJpeg(large, c.fit);
        EXPECT_EQ(picture.image.size(), c.decoded) << c.fit.width() << "x" << c.fit.height();
        // picture.size stays the stored size whatever scale was decoded.
        EXPECT_EQ(picture.size, QSize(800, 600));
    }
    // Sideways pictures fit the box once upright: stored 32 x 48, shown 48 x 32.
    EXPECT_EQ(readJpeg(fixture("exif_rotated.jpg"), {6, 4}).image.size(), QSize(6, 4));
}

// Every damaged input must come back as an error value from readJpeg rather than ending the
// process.
TEST(JpegReaderDamageTest, BrokenStreamsAreErrorsNotAborts)
{
    const QByteArray baseline = fixture("baseline.jpg");
    EXPECT_EQ(readJpeg(QByteArray()).error, Error::NotJpeg);
    EXPECT_EQ(readJpeg(QByteArray("\xFF\xD8\xFF\xE0", 4)).error, Error::Damaged);
    QByteArray badTable = baseline;
    // replace overwrites four bytes in place, so the file keeps its length; any error other than
    // None passes.
    badTable.replace(badTable.indexOf("\xFF\xC4"), 4, QByteArray("\xFF\xC4\x00\x03", 4));   // a cut Huffman table
    EXPECT_NE(readJpeg(badTable).error, Error::None);
    // The third argument caps the pixel count: the 48 x 32 baseline has 1,536 pixels, refused at
    // 1,535 and accepted at exactly 1,536, so the cap is inclusive.
    EXPECT_EQ(readJpeg(baseline, {}, 48 * 32 - 1).error, Error::TooLarge);   // the cap is the caller's to set
    EXPECT_EQ(readJpeg(baseline, {}, 48 * 32).error, Error::None);
}

// Builds an EXIF payload: the six-byte Exif header, a TIFF byte-order mark, the first directory's
// offset, the entry count, then one 12-byte entry of tag, type, count 1 and a 16-bit value padded
// to four bytes. entries is written as given, so it can claim more entries than follow; the
// default directory offset 8 points just past the eight-byte TIFF header.
QByteArray exifSegment(bool little, quint16 entries, quint16 tag, quint16 type, quint16 value, quint32 directory = 8)
{
    QByteArray tiff(little ? "II*\0" : "MM\0*", 4);
    const auto put16 = [&](quint16 v) {
        char b[2];
        // Each value is written in the byte order that the mark above announces, so the parser
        // must honour II and MM alike.
        little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        tiff.append(b, 2);
    };
    const auto put32 = [&](quint32 v) {
        char b[4];
        little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        tiff.append(b, 4);
    };
    put32(directory);
    put16(entries);
    put16(tag);
    put16(type);
    put32(1);
    put16(value);
    put16(0);
    return QByteArray("Exif\0\0", 6) + tiff;
}

// Anything the parser cannot use must answer 1: another tag, value 9, 500 entries where one
// follows (6,000 bytes against a 28-byte segment), and a directory offset near 2^32 that would
// wrap if added to a 32-bit position.
TEST(ExifOrientationTest, ReadsTheTagOrAnswersUpright)
{
    EXPECT_EQ(exifOrientation(exifSegment(true, 1, 0x0112, 3, 6)), 6);
    EXPECT_EQ(exifOrientation(exifSegment(false, 1, 0x0112, 3, 8)), 8);
    EXPECT_EQ(exifOrientation(exifSegment(true, 1, 0x0110, 3, 6)), 1);       // another tag
    EXPECT_EQ(exifOrientation(exifSegment(true, 1, 0x0112, 3, 9)), 1);       // no such orientation
    EXPECT_EQ(exifOrientation(exifSegment(true, 500, 0x0110, 3, 6)), 1);     // entries run past the segment
    EXPECT_EQ(exifOrientation(exifSegment(true, 1, 0x0112, 3, 6, 0xFFFFFFF0)), 1);   // directory past it
    // XX is neither byte-order mark, and a payload without the Exif header is not read at all;
    // both answer 1.
    EXPECT_EQ(exifOrientation(QByteArray("Exif\0\0XX*\0", 10)), 1);
    EXPECT_EQ(exifOrientation(QByteArray("JFIF")), 1);
}

}  // namespace
