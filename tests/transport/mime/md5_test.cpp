// MD5 against the RFC 1321 suite and the padding edges; HMAC-MD5 against RFC 2104 and RFC 2202.

#include "transport/mime/md5.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace {

// One RFC 1321 vector: the input bytes and the expected digest as lowercase hex, which is the form
// QByteArray::toHex yields, so the two compare without case folding.
struct DigestCase { const char* name; QByteArray input; const char* hex; };

// gtest names a failing parameter by this case name rather than dumping the byte arrays in it.
void PrintTo(const DigestCase& c, std::ostream* os)
{
    *os << c.name;
}

class Md5VectorTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Md5VectorTest, MatchesRfc1321)
{
    // Md5Text yields the raw 16-byte digest, and only its hex form can equal the vector's text.
    EXPECT_EQ(Md5Text(GetParam().input).toHex(), QByteArray(GetParam().hex));
}

// The lambda gives each instance its case name, so a failure reads as, for example,
// Rfc1321/Md5VectorTest.MatchesRfc1321/abc.
INSTANTIATE_TEST_SUITE_P(Rfc1321, Md5VectorTest, ::testing::Values(
    DigestCase{"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
    DigestCase{"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
    DigestCase{"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    DigestCase{"message_digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    DigestCase{"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    DigestCase{"alphanumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
               "d174ab98d277d9f5a5611c2c9f419d9f"},
    DigestCase{"eighty_digits",
               "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
               "57edf4a22be3c955ac49da2e2107b67a"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lengths around the 56-byte padding limit and the 64-byte block, and a multi-block text fed in
// uneven pieces, compared with Qt's digest as an oracle.
TEST(Md5Test, PaddingEdgesMatchOracle)
{
    // Message plus the 0x80 byte and the 8-byte length: 55 + 1 + 8 = 64 still fits one block,
    // while 56 to 63 need a second block for the length alone. 119 and 120 repeat that edge one
    // block later, 64 and 128 end on block edges, and 1000 spans many blocks.
    for (const int length : {55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        // Uninitialized skips zero-filling, which is harmless because the loop below writes every
        // byte before it is read.
        QByteArray input(length, Qt::Uninitialized);
        // The pattern i * 7 + 3 wraps through char and moves by 448, which is 192 mod 256, from
        // one 64-byte block to the next, so no block repeats the one before it.
        for (int i = 0; i < length; ++i)
            input[i] = char(i * 7 + 3);
        // QCryptographicHash is the independent oracle, and the streamed length names the failing
        // case.
        EXPECT_EQ(Md5Text(input), QCryptographicHash::hash(input, QCryptographicHash::Md5)) << length;

        Md5 pieces;
        // Pieces of 13 bytes divide neither 56 nor 64, so chunk ends land at changing offsets
        // inside the blocks. qMin trims the last piece: length 55 gives four pieces of 13 and one
        // of 3.
        for (int start = 0; start < length; start += 13)
            pieces.addData(QByteArrayView(input).sliced(start, qMin(13, length - start)));
        EXPECT_EQ(pieces.result(), Md5Text(input)) << length;
    }
}

TEST(Md5Test, ResultClearsContextForReuse)
{
    Md5 md5;
    md5.addData("garbage");
    // result() hands back the digest and resets the context. If it kept the old state, the digest
    // checked below would cover "garbage" as well as "abc".
    md5.result();
    md5.addData("abc");
    EXPECT_EQ(md5.result().toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

// One HMAC vector: key, message text and the expected digest as lowercase hex.
struct HmacCase { const char* name; QByteArray key; QByteArray text; const char* hex; };

void PrintTo(const HmacCase& c, std::ostream* os)
{
    *os << c.name;
}

class HmacMd5Test : public ::testing::TestWithParam<HmacCase> {};

TEST_P(HmacMd5Test, MatchesRfcVectors)
{
    // HmacMd5 takes the text first and the key second, the reverse of the field order in HmacCase.
    EXPECT_EQ(HmacMd5(GetParam().text, GetParam().key).toHex(), QByteArray(GetParam().hex));
}

// The 16-byte and 4-byte keys are shorter than the 64-byte block, so they are used as given. Only
// the two 80-byte keys take the hash-first path.
INSTANTIATE_TEST_SUITE_P(Rfc2104, HmacMd5Test, ::testing::Values(
    HmacCase{"key_0b", QByteArray(16, 0x0b), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
    HmacCase{"jefe", "Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
    HmacCase{"key_aa_data_dd", QByteArray(16, char(0xaa)), QByteArray(50, char(0xdd)),
             "56be34521d144c88dbb8c733f0e8b3f6"},
    // RFC 2202 cases 6 and 7: an 80-byte key is replaced by its MD5 first.
    HmacCase{"long_key", QByteArray(80, char(0xaa)), "Test Using Larger Than Block-Size Key - Hash Key First",
             "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
    HmacCase{"long_key_long_data", QByteArray(80, char(0xaa)),
             "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
             "6f630fad67cda0ee1fb1f562db3aa53e"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
