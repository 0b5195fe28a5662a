#include "lunar_calendar.h"

#include <array>

namespace zq {

namespace {

// One word per lunar year from 1990: bits 0-11 say whether months 1-12 have 30
// days (else 29); bits 12-15 are the leap value L. L = 1..12: a 29-day leap month
// follows month L. L = 13..15: a 30-day leap month follows month L & 7, and that
// regular month is one day shorter than its bit says.
constexpr std::array<quint16, 61> kYearWords = {
    0x5F52, 0x0E92, 0x0D26, 0x352E, 0x0A57, 0x8AD6, 0x035A, 0x06D5, 0x5B69, 0x0749,  // 1990
    0x0693, 0x4A9B, 0x052B, 0x0A5B, 0x2AAE, 0x056A, 0x7DD5, 0x0BA4, 0x0B49, 0x5D53,  // 2000
    0x0A95, 0x052D, 0x455D, 0x0AB5, 0x9BAA, 0x05D2, 0x0DA5, 0xEEAA, 0x0D4A, 0x0C95,  // 2010
    0x4A9E, 0x0556, 0x0AD5, 0x2ADA, 0x06D2, 0x6765, 0x0725, 0x064B, 0x5657, 0x0CAB,  // 2020
    0x055A, 0x356E, 0x0B56, 0xBF52, 0x0B52, 0x0B25, 0xED2B, 0x0A4B, 0x04AB, 0x52BB,  // 2030
    0x05AD, 0x0B6A, 0x2DAA, 0x0D92, 0x7EA5, 0x0D25, 0x0A55, 0xDA5D, 0x04B6, 0x05B5,  // 2040
    0x36D6,                                                                          // 2050
};
constexpr int kFirstYear = 1990;
constexpr int kTableDays = 22295;  // offsets 0 .. 22294
constexpr int kLeapBit = 1 << 21;

int pack(int year, int month, int day)
{
    return year * 512 + month * 32 + day;
}

}  // namespace

QDate LunarTableFirstDay()
{
    return QDate(1990, 1, 27);
}

QDate LunarTableLastDay()
{
    return LunarTableFirstDay().addDays(kTableDays - 1);
}

int SolarToLunar(const QDate& day)
{
    if (!day.isValid())
        return 0;
    qint64 c = LunarTableFirstDay().daysTo(day);
    if (c < 0 || c >= kTableDays)
        return 0;
    for (int i = 0; i < int(kYearWords.size()); ++i) {
        const int w = kYearWords[i];
        const int year = kFirstYear + i;
        const int leapValue = (w >> 12) & 0xF;
        const int leapMonth = leapValue >= 13 ? (leapValue & 7) : leapValue;
        const int leapLength = leapValue >= 13 ? 30 : 29;
        for (int month = 1; month <= 12; ++month) {
            int length = 29 + ((w >> (month - 1)) & 1);
            if (month == leapMonth && leapLength == 30)
                --length;
            if (c < length)
                return pack(year, month, int(c) + 1);
            c -= length;
            if (month == leapMonth) {
                if (c < leapLength)
                    return pack(year, month, int(c) + 1) + kLeapBit;
                c -= leapLength;
            }
        }
    }
    return 0;
}

int SolarToLunar(const QDateTime& moment)
{
    return SolarToLunar(moment.date());
}

QString LunarMonthDay(const QDate& day)
{
    const int packed = SolarToLunar(day);
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')).right(2); };
    return two(LunarMonth(packed)) + QLatin1Char('-') + two(LunarDay(packed));
}

}  // namespace zq
