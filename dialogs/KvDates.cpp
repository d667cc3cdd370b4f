#include "dialogs/KvDates.h"

#include "sys/Dates.h"
#include "sys/Strings.h"

namespace kv {

std::string DateText(long long year, int month, int day)
{
    return rt::AllTrim(rt::Str(double(year))) + rt::PadL(rt::AllTrim(rt::Str(month)), 2, '0') +
           rt::PadL(rt::AllTrim(rt::Str(day)), 2, '0');
}

rt::Date bom(rt::Date dDate) { return rt::StoD(DateText(rt::Year(dDate), rt::Month(dDate), 1)); }

rt::Date eom(rt::Date dDate)
{
    const int year = rt::Year(dDate), month = rt::Month(dDate);
    int last = 27;
    for (int day = 28; day <= 31; ++day)
        if (!rt::StoD(DateText(year, month, day)).isEmpty()) last = day;
    return rt::StoD(DateText(year, month, last));
}

rt::Date addMonth(rt::Date dDate, long long nMonths)
{
    int day = rt::Day(dDate);
    // The month brought into 1..12 with the year carried, as adding or taking
    // twelve at a time would, without looping over a huge count.
    long long months = rt::Month(dDate) - 1 + nMonths;
    long long year = rt::Year(dDate) + (months >= 0 ? months / 12 : -((11 - months) / 12));
    const int month = int(months - (year - rt::Year(dDate)) * 12) + 1;
    // A shorter target month lowers the day; no day at all (the empty date, a
    // year outside 1000 to 9999) ends at the empty date.
    for (; day >= 1; --day) {
        rt::Date d = rt::StoD(DateText(year, month, day));
        if (!d.isEmpty()) return d;
    }
    return {};
}

std::string mdy(std::optional<rt::Date> dDate)
{
    const rt::Date d = dDate ? *dDate : rt::Today();
    return rt::CMonth(d) + " " + rt::Str(rt::Day(d), 2) + ", " + rt::Str(rt::Year(d), 4);
}

bool IsLeapYear(rt::Date dDate) { return !rt::StoD(DateText(rt::Year(dDate), 2, 29)).isEmpty(); }

}  // namespace kv
