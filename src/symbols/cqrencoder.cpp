#include "cqrencoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Error correction codewords per block and number of blocks, by level (L, M, Q, H) and
// version (index 0 unused).
const qint8 eccPerBlock[4][41]
        = {{-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
            28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
           {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
            26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
           {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
            28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
           {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
            30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}};

const qint8 eccBlocks[4][41]
        = {{-1, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
            8,  9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
           {-1, 1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
            17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
           {-1, 1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
            23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
           {-1, 1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
            25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81}};

// Character count lengths by mode and version group (1-9, 10-26, 27-40).
const int countBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};

constexpr int MAX_BITS = 2956 * 8;

int versionGroup(int version)
{
    return version <= 9 ? 0 : version <= 26 ? 1 : 2;
}

// Modules left for data and error correction after the function patterns.
int rawDataModules(int version)
{
    int result = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int numAlign = version / 7 + 2;
        result -= (25 * numAlign - 10) * numAlign - 55;
        if (version >= 7)
            result -= 36;
    }
    return result;
}

int alignmentPositions(int version, int *positions)
{
    if (version == 1)
        return 0;
    const int numAlign = version / 7 + 2;
    const int size = 4 * version + 17;
    const int step = version == 32 ? 26 : (version * 4 + numAlign * 2 + 1) / (numAlign * 2 - 2) * 2;
    positions[0] = 6;
    for (int i = numAlign - 1, pos = size - 7; i >= 1; --i, pos -= step)
        positions[i] = pos;
    return numAlign;
}

struct GaloisField
{
    quint8 exp[512];
    quint8 log[256];
    GaloisField()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = quint8(x);
            log[x] = quint8(i);
            x <<= 1;
            if (x & 0x100)
                x ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];
        log[0] = 0;
    }
    quint8 multiply(quint8 a, quint8 b) const { return a && b ? exp[log[a] + log[b]] : 0; }
};

const GaloisField &gf()
{
    static const GaloisField field;
    return field;
}

int alphanumericValue(quint8 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
    case ' ':
        return 36;
    case '$':
        return 37;
    case '%':
        return 38;
    case '*':
        return 39;
    case '+':
        return 40;
    case '-':
        return 41;
    case '.':
        return 42;
    case '/':
        return 43;
    case ':':
        return 44;
    default:
        return -1;
    }
}

bool isKanjiPair(quint8 first, quint8 second)
{
    if (!((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xEB)))
        return false;
    if (second < 0x40)
        return false;
    if (first == 0x9F && second > 0xFC)
        return false;
    if (first == 0xEB && second >= 0xC0)
        return false;
    return true;
}

int modeOf(const quint8 *text, int i, int length, CQrEncoder::TextBytes bytes)
{
    if (bytes == CQrEncoder::BYTES_SHIFT_JIS && i + 1 < length && isKanjiPair(text[i], text[i + 1]))
        return CQrEncoder::MODE_KANJI;
    if (text[i] >= '0' && text[i] <= '9')
        return CQrEncoder::MODE_NUMERIC;
    if (alphanumericValue(text[i]) >= 0)
        return CQrEncoder::MODE_ALPHANUMERIC;
    return CQrEncoder::MODE_8BIT;
}

bool maskCondition(int m, int i, int j)
{
    switch (m) {
    case 0:
        return (i + j) % 2 == 0;
    case 1:
        return i % 2 == 0;
    case 2:
        return j % 3 == 0;
    case 3:
        return (i + j) % 3 == 0;
    case 4:
        return (i / 2 + j / 3) % 2 == 0;
    case 5:
        return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
        return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default:
        return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

} // namespace

QByteArray CQrEncoder::textBytes(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    for (char c : qAsConst(bytes)) {
        if (quint8(c) >= 0x80) {
            bytes.prepend("\xEF\xBB\xBF");
            break;
        }
    }
    return bytes;
}

int CQrEncoder::dataCodewords(int version, int level)
{
    return rawDataModules(version) / 8 - eccPerBlock[level][version] * eccBlocks[level][version];
}

int CQrEncoder::encodeData(int level,
                           int version,
                           bool autoExtend,
                           int mask,
                           const char *text,
                           int length,
                           TextBytes bytes)
{
    if (level < 0 || level > 3 || version < 0 || version > 40 || mask < -1 || mask > 7 || !text)
        return 0;
    this->level = level;
    this->mask = mask;
    if (length <= 0)
        length = int(strnlen(text, MAX_TEXT + 1));
    if (length == 0 || length > MAX_TEXT)
        return 0;
    const quint8 *data = reinterpret_cast<const quint8 *>(text);

    const int found = findVersion(data, length, version, bytes);
    if (found == 0)
        return 0;
    if (version > 0 && version < found && !autoExtend)
        return 0;
    this->version = std::max(version, found);

    // Terminator and pad codewords.
    const int dataCount = dataCodewords(this->version, level);
    bitCount += std::min(4, 8 * dataCount - bitCount);
    for (int i = (bitCount + 7) / 8, k = 0; i < dataCount; ++i, ++k)
        dataCodewordBuffer[i] = k % 2 ? 17 : 236;

    // Blocks: the short ones first, then those with one more data codeword.
    const int blocks = eccBlocks[level][this->version];
    const int eccCount = eccPerBlock[level][this->version];
    totalCodewords = rawDataModules(this->version) / 8;
    const int shortBlocks = blocks - totalCodewords % blocks;
    const int shortData = totalCodewords / blocks - eccCount;
    int out = 0;
    for (int k = 0; k <= shortData; ++k) {
        for (int b = 0, start = 0; b < blocks; ++b) {
            const int len = shortData + (b < shortBlocks ? 0 : 1);
            if (k < len)
                allCodewords[out++] = dataCodewordBuffer[start + k];
            start += len;
        }
    }
    quint8 ecc[81][30];
    for (int b = 0, start = 0; b < blocks; ++b) {
        const int len = shortData + (b < shortBlocks ? 0 : 1);
        computeEcc(dataCodewordBuffer + start, len, ecc[b], eccCount);
        start += len;
    }
    for (int k = 0; k < eccCount; ++k) {
        for (int b = 0; b < blocks; ++b)
            allCodewords[out++] = ecc[b][k];
    }

    size = 4 * this->version + 17;
    buildMatrix();
    return 1;
}

int CQrEncoder::findVersion(const quint8 *text, int length, int requested, TextBytes bytes)
{
    static const int groupFirst[3] = {1, 10, 27};
    static const int groupLast[3] = {9, 26, 40};
    for (int group = versionGroup(std::max(requested, 1)); group < 3; ++group) {
        if (!encodeSegments(text, length, group, bytes))
            continue;
        for (int v = groupFirst[group]; v <= groupLast[group]; ++v) {
            if (dataCodewords(v, level) >= (bitCount + 7) / 8)
                return v;
        }
    }
    return 0;
}

int CQrEncoder::segmentBits(int mode, int length, int group) const
{
    const int c = countBits[mode][group];
    switch (mode) {
    case MODE_NUMERIC:
        return 4 + c + 10 * (length / 3) + (length % 3 == 1 ? 4 : length % 3 == 2 ? 7 : 0);
    case MODE_ALPHANUMERIC:
        return 4 + c + 11 * (length / 2) + 6 * (length % 2);
    case MODE_8BIT:
        return 4 + c + 8 * length;
    default:
        return 4 + c + 13 * (length / 2);
    }
}

void CQrEncoder::removeSegment(int index)
{
    for (int k = index; k + 1 < segmentCount; ++k) {
        segmentModes[k] = segmentModes[k + 1];
        segmentLengths[k] = segmentLengths[k + 1];
    }
    --segmentCount;
}

bool CQrEncoder::encodeSegments(const quint8 *text, int length, int group, TextBytes bytes)
{
    segmentCount = 0;
    if (bytes == BYTES_UTF8 && length >= 3 && text[0] == 0xEF && text[1] == 0xBB
        && text[2] == 0xBF) {
        // A text marked as UTF-8 stays one 8-bit segment: readers take the mark as the
        // character set of the segment it leads, and some lose the text of the segments
        // after it.
        segmentModes[0] = MODE_8BIT;
        segmentLengths[0] = length;
        segmentCount = 1;
    } else {
        splitSegments(text, length, group, bytes);
    }
    writeSegments(text, group);
    return bitCount >= 0;
}

void CQrEncoder::splitSegments(const quint8 *text, int length, int group, TextBytes bytes)
{
    // Runs of one mode.
    for (int i = 0; i < length;) {
        const int mode = modeOf(text, i, length, bytes);
        const int step = mode == MODE_KANJI ? 2 : 1;
        if (segmentCount > 0 && segmentModes[segmentCount - 1] == mode) {
            segmentLengths[segmentCount - 1] += step;
        } else {
            segmentModes[segmentCount] = quint8(mode);
            segmentLengths[segmentCount] = step;
            ++segmentCount;
        }
        i += step;
    }

    const auto bits = [&](int mode, int len) { return segmentBits(mode, len, group); };
    const auto segBits = [&](int k) { return bits(segmentModes[k], segmentLengths[k]); };
    const auto modeAt = [&](int k) { return k >= 0 && k < segmentCount ? segmentModes[k] : -1; };

    // Numeric and alphanumeric neighbours.
    for (int i = 0; i < segmentCount - 1;) {
        const int a = segmentModes[i];
        const int b = segmentModes[i + 1];
        const bool pair = (a == MODE_NUMERIC && b == MODE_ALPHANUMERIC)
                          || (a == MODE_ALPHANUMERIC && b == MODE_NUMERIC);
        const int together = segmentLengths[i] + segmentLengths[i + 1];
        if (!pair || bits(MODE_ALPHANUMERIC, together) >= segBits(i) + segBits(i + 1)) {
            ++i;
            continue;
        }
        int p = 0;
        if (modeAt(i - 1) == MODE_8BIT) {
            p = bits(MODE_8BIT, segmentLengths[i - 1] + segmentLengths[i]) + segBits(i + 1);
            if (bits(MODE_8BIT, segmentLengths[i - 1]) + bits(MODE_ALPHANUMERIC, together) < p)
                p = 0;
        }
        int n = 0;
        if (modeAt(i + 2) == MODE_8BIT) {
            n = segBits(i) + bits(MODE_8BIT, segmentLengths[i + 1] + segmentLengths[i + 2]);
            if (bits(MODE_8BIT, segmentLengths[i + 2]) + bits(MODE_ALPHANUMERIC, together) < n)
                n = 0;
        }
        const bool takePrevious = p && (!n || p < n);
        const bool takeNext = n && !takePrevious;
        if (takePrevious) {
            segmentLengths[i - 1] += segmentLengths[i];
            removeSegment(i);
        } else if (takeNext) {
            segmentModes[i + 1] = MODE_8BIT;
            segmentLengths[i + 1] += segmentLengths[i + 2];
            removeSegment(i + 2);
        } else {
            if (modeAt(i + 2) == MODE_ALPHANUMERIC) {
                segmentLengths[i + 1] += segmentLengths[i + 2];
                removeSegment(i + 2);
            }
            segmentModes[i] = MODE_ALPHANUMERIC;
            segmentLengths[i] += segmentLengths[i + 1];
            removeSegment(i + 1);
            if (modeAt(i - 1) == MODE_ALPHANUMERIC) {
                segmentLengths[i - 1] += segmentLengths[i];
                removeSegment(i);
            }
        }
    }

    // Neighbours that are shorter as one 8-bit segment.
    const int byteHeader = countBits[MODE_8BIT][group] + 4;
    for (int a = 0; a < segmentCount - 1;) {
        int m = bits(MODE_8BIT, segmentLengths[a] + segmentLengths[a + 1]);
        if (modeAt(a - 1) == MODE_8BIT)
            m -= byteHeader;
        if (modeAt(a + 2) == MODE_8BIT)
            m -= byteHeader;
        if (m >= segBits(a) + segBits(a + 1)) {
            ++a;
            continue;
        }
        if (modeAt(a - 1) == MODE_8BIT) {
            segmentLengths[a - 1] += segmentLengths[a];
            removeSegment(a);
            --a;
        }
        if (modeAt(a + 2) == MODE_8BIT) {
            segmentLengths[a + 1] += segmentLengths[a + 2];
            removeSegment(a + 2);
        }
        segmentModes[a] = MODE_8BIT;
        segmentLengths[a] += segmentLengths[a + 1];
        removeSegment(a + 1);
        if (a > 0)
            --a;
    }
}

void CQrEncoder::writeSegments(const quint8 *text, int group)
{
    std::memset(dataCodewordBuffer, 0, sizeof(dataCodewordBuffer));
    bitCount = 0;
    static const int indicator[4] = {1, 2, 4, 8};
    const quint8 *p = text;
    for (int s = 0; s < segmentCount && bitCount >= 0; ++s) {
        const int mode = segmentModes[s];
        const int len = segmentLengths[s];
        appendBits(quint32(indicator[mode]), 4);
        appendBits(quint32(mode == MODE_KANJI ? len / 2 : len), countBits[mode][group]);
        // A count that does not fit its field cannot be written.
        if (((mode == MODE_KANJI ? len / 2 : len) >> countBits[mode][group]) != 0)
            bitCount = -1;
        int k = 0;
        switch (mode) {
        case MODE_NUMERIC:
            for (; k + 3 <= len; k += 3)
                appendBits(quint32((p[k] - '0') * 100 + (p[k + 1] - '0') * 10 + p[k + 2] - '0'), 10);
            if (len - k == 2)
                appendBits(quint32((p[k] - '0') * 10 + p[k + 1] - '0'), 7);
            else if (len - k == 1)
                appendBits(quint32(p[k] - '0'), 4);
            break;
        case MODE_ALPHANUMERIC:
            for (; k + 2 <= len; k += 2)
                appendBits(quint32(45 * alphanumericValue(p[k]) + alphanumericValue(p[k + 1])), 11);
            if (len - k == 1)
                appendBits(quint32(alphanumericValue(p[k])), 6);
            break;
        case MODE_8BIT:
            for (; k < len; ++k)
                appendBits(p[k], 8);
            break;
        default:
            for (; k + 2 <= len; k += 2) {
                int code = (p[k] << 8) | p[k + 1];
                code -= code <= 0x9FFC ? 0x8140 : 0xC140;
                appendBits(quint32((code >> 8) * 0xC0 + (code & 0xFF)), 13);
            }
            break;
        }
        p += len;
    }
}

void CQrEncoder::appendBits(quint32 value, int count)
{
    if (bitCount < 0)
        return;
    if (bitCount + count > MAX_BITS) {
        bitCount = -1;
        return;
    }
    for (int i = count - 1; i >= 0; --i, ++bitCount) {
        if ((value >> i) & 1)
            dataCodewordBuffer[bitCount >> 3] |= quint8(0x80 >> (bitCount & 7));
    }
}

void CQrEncoder::computeEcc(const quint8 *data, int dataCount, quint8 *ecc, int eccCount)
{
    const GaloisField &field = gf();
    // Generator polynomial: the product of (x - a^i) for i below eccCount, highest
    // coefficient (1) left out.
    quint8 generator[30];
    std::memset(generator, 0, sizeof(generator));
    generator[eccCount - 1] = 1;
    quint8 root = 1;
    for (int i = 0; i < eccCount; ++i) {
        for (int j = 0; j < eccCount; ++j) {
            generator[j] = field.multiply(generator[j], root);
            if (j + 1 < eccCount)
                generator[j] ^= generator[j + 1];
        }
        root = field.multiply(root, 2);
    }
    std::memset(eccWork, 0, size_t(eccCount));
    for (int i = 0; i < dataCount; ++i) {
        const quint8 factor = data[i] ^ eccWork[0];
        std::memmove(eccWork, eccWork + 1, size_t(eccCount - 1));
        eccWork[eccCount - 1] = 0;
        for (int j = 0; j < eccCount; ++j)
            eccWork[j] ^= field.multiply(generator[j], factor);
    }
    std::memcpy(ecc, eccWork, size_t(eccCount));
}

void CQrEncoder::setFunction(int x, int y, bool dark)
{
    modules[x][y] = dark ? 0x30 : 0x20;
}

void CQrEncoder::buildMatrix()
{
    placeFunctionPatterns();
    placeCodewords();
    if (mask < 0) {
        int best = -1;
        int bestScore = 0;
        for (int m = 0; m < 8; ++m) {
            applyMask(m);
            placeFormatInfo(m);
            const int score = penalty();
            if (best < 0 || score < bestScore) {
                best = m;
                bestScore = score;
            }
        }
        mask = best;
    }
    applyMask(mask);
    placeFormatInfo(mask);
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y)
            modules[x][y] = isDark(x, y) ? 1 : 0;
    }
}

void CQrEncoder::placeFunctionPatterns()
{
    for (int x = 0; x < size; ++x)
        std::memset(modules[x], 0, size_t(size));

    // Finder patterns with their separators.
    const int centres[3][2] = {{3, 3}, {size - 4, 3}, {3, size - 4}};
    for (const auto &c : centres) {
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = c[0] + dx;
                const int y = c[1] + dy;
                if (x < 0 || x >= size || y < 0 || y >= size)
                    continue;
                const int dist = std::max(std::abs(dx), std::abs(dy));
                setFunction(x, y, dist != 2 && dist != 4);
            }
        }
    }

    // Format information, reserved light for now.
    for (int i = 0; i < 9; ++i) {
        setFunction(8, i, false);
        setFunction(i, 8, false);
    }
    for (int i = 0; i < 8; ++i) {
        setFunction(size - 1 - i, 8, false);
        setFunction(8, size - 1 - i, false);
    }

    if (version >= 7) {
        int rem = version;
        for (int i = 0; i < 12; ++i)
            rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
        const int bits = version << 12 | rem;
        for (int i = 0; i < 18; ++i) {
            const bool dark = (bits >> i) & 1;
            const int a = size - 11 + i % 3;
            const int b = i / 3;
            setFunction(a, b, dark);
            setFunction(b, a, dark);
        }
    }

    int positions[7];
    const int count = alignmentPositions(version, positions);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            const int cx = positions[i];
            const int cy = positions[j];
            if (modules[cx][cy] & 0x20)
                continue;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx)
                    setFunction(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
            }
        }
    }

    for (int i = 8; i <= size - 9; ++i) {
        setFunction(6, i, i % 2 == 0);
        setFunction(i, 6, i % 2 == 0);
    }
}

void CQrEncoder::placeCodewords()
{
    const int totalBits = totalCodewords * 8;
    int bit = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < size; ++vert) {
            const int y = upward ? size - 1 - vert : vert;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (modules[x][y] & 0x20)
                    continue;
                bool dark = false;
                if (bit < totalBits)
                    dark = (allCodewords[bit >> 3] >> (7 - (bit & 7))) & 1;
                ++bit;
                modules[x][y] = dark ? 0x02 : 0x00;
            }
        }
    }
}

void CQrEncoder::applyMask(int m)
{
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            quint8 &module = modules[x][y];
            if (module & 0x20)
                continue;
            const quint8 data = (module >> 1) & 1;
            module = quint8((module & 0x02) | (maskCondition(m, y, x) ? data ^ 1 : data));
        }
    }
}

void CQrEncoder::placeFormatInfo(int m)
{
    static const int levelBits[4] = {1, 0, 3, 2};
    const int data = levelBits[level] << 3 | m;
    int rem = data;
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    const int bits = (data << 10 | rem) ^ 0x5412;
    const auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };

    for (int i = 0; i <= 5; ++i)
        setFunction(8, i, bit(i));
    setFunction(8, 7, bit(6));
    setFunction(8, 8, bit(7));
    setFunction(7, 8, bit(8));
    for (int i = 9; i < 15; ++i)
        setFunction(14 - i, 8, bit(i));
    for (int i = 0; i < 8; ++i)
        setFunction(size - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i)
        setFunction(8, size - 15 + i, bit(i));
    setFunction(8, size - 8, true);
}

int CQrEncoder::penalty() const
{
    int score = 0;
    quint8 line[177];
    for (int pass = 0; pass < 2; ++pass) {
        for (int a = 0; a < size; ++a) {
            for (int b = 0; b < size; ++b)
                line[b] = pass == 0 ? isDark(a, b) : isDark(b, a);
            // Runs of five or more.
            for (int b = 0; b < size;) {
                int e = b;
                while (e < size && line[e] == line[b])
                    ++e;
                if (e - b >= 5)
                    score += e - b - 2;
                b = e;
            }
            // Finder-like sequences with light space on one side.
            const auto light = [&](int k) { return k < 0 || k >= size || !line[k]; };
            for (int b = 0; b + 7 <= size; ++b) {
                if (!(line[b] && !line[b + 1] && line[b + 2] && line[b + 3] && line[b + 4]
                      && !line[b + 5] && line[b + 6]))
                    continue;
                if (!light(b - 1) || !light(b + 7))
                    continue;
                const bool before = light(b - 2) && light(b - 3) && light(b - 4);
                const bool after = light(b + 8) && light(b + 9) && light(b + 10);
                if (before || after)
                    score += 40;
            }
        }
    }
    int lightCount = 0;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            const bool dark = isDark(x, y);
            if (!dark)
                ++lightCount;
            if (x + 1 < size && y + 1 < size && dark == isDark(x + 1, y) && dark == isDark(x, y + 1)
                && dark == isDark(x + 1, y + 1))
                score += 3;
        }
    }
    score += 10 * (std::abs(50 - (100 * lightCount) / (size * size)) / 5);
    return score;
}
