#include "files/ListFile.h"

#include <algorithm>
#include <array>

#include "dialogs/KvSetPrinter.h"
#include "files/SetPrinter.h"
#include "gra/Gra.h"
#include "gra/XbpPrinter.h"
#include "gui/App.h"
#include "gui/XbpCrt.h"
#include "gui/XbpFontDialog.h"
#include "gui/XbpPrintDialog.h"
#include "sys/Dates.h"
#include "sys/Files.h"
#include "sys/Strings.h"
#include "sys/Text.h"

using namespace rt;

namespace kv {

namespace detail {

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace detail

namespace {

bool Allowed(char32_t c) { return (c >= 32 && c <= 126) || c == 9 || c == 10 || c == 13; }

// The first character of the first 100 that a text file should not hold.
std::optional<char32_t> FirstInvalid(std::string_view text)
{
    std::size_t i = 0;
    for (int n = 0; n < 100 && i < text.size(); ++n) {
        char32_t c = NextChar(text, i);
        if (!Allowed(c)) return c;
    }
    return std::nullopt;
}

// Safe to rewrite: UTF-8 throughout, no control characters but tab and line ends.
bool WhollyText(std::string_view bytes)
{
    if (!IsUtf8(bytes)) return false;
    for (unsigned char c : bytes)
        if ((c < 32 && c != 9 && c != 10 && c != 13) || c == 127) return false;
    return true;
}

// Why a file could not be read, from the runtime's file error code.
std::string ReadFailure(int code)
{
    switch (code) {
    case 2:
    case 3: return "the file cannot be found";
    case 5: return "access to the file is denied";
    case 8: return "the file is too large to be read";
    case 123: return "the name fits several files that differ only in letter case";
    default: return "the file cannot be read";
    }
}

bool Occurs(std::string_view piece, std::string_view in) { return !piece.empty() && in.find(piece) != in.npos; }

int Blanks(std::string_view s)
{
    std::size_t n = 0;
    while (n < s.size() && (s[n] == ' ' || s[n] == '\t')) ++n;
    return int(n);
}

// Bytes of the first n characters of s (all of s when it has fewer).
std::size_t BytesOf(std::string_view s, int n)
{
    std::size_t i = 0;
    for (; n > 0 && i < s.size(); --n) NextChar(s, i);
    return i;
}

std::string TabsToSpaces(std::string s)
{
    for (char& c : s)
        if (c == '\t') c = ' ';
    return s;
}

int KeywordColor(const std::string& check)
{
    const std::string first = check.substr(0, 1);
    if (Occurs(first, "*\\/")) return GRA_CLR_DARKGREEN;
    if (first == "#") return GRA_CLR_BLUE;
    if (Occurs(check, "PROCEDURE|FUNCTION|RETURN|STATIC|INLINE|CLASS|ENDCLASS")) return GRA_CLR_RED;
    if (check.substr(0, 2) == "IF" || Occurs(check, "ENDIF|DO CASE|ENDCASE|DO WHILE|ENDDO")) return GRA_CLR_DARKBLUE;
    if (Occurs(check, "LOCAL|PRIVATE|PUBLIC")) return GRA_CLR_GREEN;
    return GRA_CLR_BLACK;
}

// Where a listing goes on the paper. The layout's own coordinates hold
// where the printer can print there; where its printable area is smaller,
// the layout moves in (right and down) and its rows end higher, so that
// every row and the foot stay inside.
struct PageFrame {
    double dx = 0;      // added to every x
    double top = 2500;  // y of a page's first head line
    double floor = 100; // lowest y at which a row may stand
    double headWidth = 2000;  // room for the head, centred about x 1000 + dx
};

PageFrame FrameOf(const std::array<int, 6>& paper, double headAscent)
{
    const int left = paper[2], bottom = paper[3], right = paper[4], top = paper[5];
    PageFrame f;
    // The foot stands 40 to 80 below the first row position under the floor,
    // and its letters reach about 10 below their line.
    f.floor = std::max(100, bottom + 90);
    f.dx = std::max(0, left - 100);
    f.top = std::min(2500.0, top - headAscent);
    f.headWidth = 2 * std::min(1000 + f.dx - left, right - 1000 - f.dx);
    return f;
}

double TextWidth(const PresSpaceRef& ps, std::string_view text)
{
    const auto box = GraQueryTextBox(ps, text);
    return box[2].x - box[0].x;
}

// The name as the head shows it: whole where it fits the room, else its end
// after "...", from a backslash where that fits, so that the file's own name
// stays.
std::string FittedName(const PresSpaceRef& ps, const std::string& name, double room)
{
    if (TextWidth(ps, name) <= room) return name;
    for (std::size_t cut = name.find('\\', 1); cut != std::string::npos; cut = name.find('\\', cut + 1))
        if (std::string s = "..." + name.substr(cut); TextWidth(ps, s) <= room) return s;
    const int length = Len(name);
    for (int keep = length - 1; keep > 0; --keep)
        if (std::string s = "..." + Right(name, keep); TextWidth(ps, s) <= room) return s;
    return "...";
}

// The listing's drawing on one space: fonts, the row position and the pages.
class Listing {
public:
    Listing(PresSpaceRef ps, std::shared_ptr<XbpPrinter> printer) : m_ps(std::move(ps)), m_printer(std::move(printer))
    {
        m_head = std::make_shared<XbpFont>(m_ps);
        m_head->create("16.Times New Roman Bold");
        m_body = std::make_shared<XbpFont>(m_ps);
        m_body->create("8.Courier New");
        m_face = m_body->familyName;
        GraSetFont(m_ps, m_head);
        m_frame = FrameOf(m_printer->paperSize(), GraQueryTextBox(m_ps, "Ag")[0].y);
        y = m_frame.top;
        GraSetFont(m_ps, m_body);
    }

    void bodySize(int points)
    {
        m_body->configure(std::to_string(points) + "." + m_face + " Bold");
        m_bodyPoints = points;
        GraSetFont(m_ps, m_body);
    }
    int bodyPoints() const { return m_bodyPoints; }

    bool atTop() const { return y == m_frame.top; }
    // Whether a page holds a row under its head: a paper whose printable area
    // is lower than that would take every line to the next page, for ever.
    bool roomForARow() const { return m_frame.top - 120 - 40 >= m_frame.floor; }
    bool belowFloor() const { return y < m_frame.floor; }

    void head(const std::string& name, const DirEntry& modified)
    {
        const double x = 1000 + m_frame.dx;
        GraSetFont(m_ps, m_head);
        GraSetColor(m_ps, GRA_CLR_DARKRED);
        GraSetAttrString(m_ps, {.hAlign = GRA_HALIGN_CENTER});
        if (m_headName.empty()) m_headName = FittedName(m_ps, Upper(name), m_frame.headWidth);
        GraStringAt(m_ps, {x, y}, m_headName);
        bodySize(10);
        GraStringAt(m_ps, {x, y - 50}, "Last Modified on " + DtoC(modified.date) + " at " + modified.time);
        GraStringAt(m_ps, {x, y - 90}, "Printed on " + DtoC(Today()) + " at " + Time());
        y -= 120;
        GraSetColor(m_ps, GRA_CLR_BLACK);
        GraSetAttrString(m_ps, {.hAlign = GRA_HALIGN_LEFT});
    }

    void foot()
    {
        bodySize(10);
        GraSetColor(m_ps, GRA_CLR_DARKRED);
        GraStringAt(m_ps, {m_frame.dx, y - 40}, PadC("Page " + std::to_string(page), 100));
    }

    void newPage()
    {
        foot();
        y = m_frame.top;
        m_printer->newPage();
        ++page;
    }

    void number(int n) { GraStringAt(m_ps, {100 + m_frame.dx, y}, Str(n, 5)); }
    void row(const std::string& text) { GraStringAt(m_ps, {100 + m_frame.dx, y}, text); }

    // The position of a wrapped line's next row: one that would stand below
    // the floor goes to the next page, under its head, in the line's colour.
    void nextRow(const std::string& name, const DirEntry& modified, int color)
    {
        y -= 40;
        if (!belowFloor()) return;
        newPage();
        head(name, modified);
        y -= 40;
        bodySize(8);
        GraSetColor(m_ps, color);
    }

    double y = 2500;
    int page = 1;

private:
    PresSpaceRef m_ps;
    std::shared_ptr<XbpPrinter> m_printer;
    FontRef m_head, m_body;
    std::string m_face;
    std::string m_headName;
    PageFrame m_frame;
    int m_bodyPoints = 8;
};

}  // namespace

bool ListFile(const std::string& cFilename, const PresSpaceRef& oPrinterPS, bool lUpdate)
{
    if (!oPrinterPS) return false;
    auto printer = std::dynamic_pointer_cast<XbpPrinter>(oPrinterPS->device());
    if (!printer) return false;

    const std::string bytes = MemoRead(cFilename);
    if (const int err = FError(); err != 0) {
        // Nothing printed, nothing written back, and the user knows why.
        RunOnGui([&] { MsgBox("The listing of " + cFilename + " was not printed: " + ReadFailure(err) + "."); });
        return false;
    }
    if (auto bad = FirstInvalid(bytes)) {
        RunOnGui([&] {
            MsgBox("Invalid Character detected in " + cFilename + "\r" + Str(CharCode(*bad), 10));
        });
        return false;
    }
    const std::string text = FileText(bytes);
    const auto lines = detail::SplitLines(text);

    int unit = 5;
    for (std::string_view line : lines) {
        std::string trimmed = RTrim(line);
        int d = Blanks(trimmed);
        if (d > 1 && d < unit) unit = d;
    }

    auto entries = ListDirectory(cFilename);
    const DirEntry modified = entries.empty() ? DirEntry{} : entries.front();

    if (!printer->startDoc(cFilename)) {
        RunOnGui([&] { MsgBox("The listing of " + cFilename + " was not printed: " + printer->message() + "."); });
        return false;
    }
    Listing out(oPrinterPS, printer);
    if (!out.roomForARow()) {
        printer->abort();
        RunOnGui([&] {
            MsgBox("The listing of " + cFilename + " was not printed: the paper of the printer " + printer->devName() +
                   " has no room for a line of it.");
        });
        return false;
    }
    std::string rewrite;
    bool continued = false;
    int keptColor = GRA_CLR_BLACK;
    int number = 0;
    const std::string_view breakChars = " ,+)}|\\";

    for (std::size_t li = 0; li < lines.size();) {
        if (out.atTop()) out.head(cFilename, modified);
        GraSetColor(oPrinterPS, GRA_CLR_BLACK);
        out.y -= 40;
        if (out.belowFloor()) {
            out.newPage();
            continue;  // the same line, under a new head
        }
        ++number;

        std::string line = RTrim(lines[li]);
        int sp = 0;
        std::size_t lead = 0;
        for (; lead < line.size() && (line[lead] == ' ' || line[lead] == '\t'); ++lead)
            sp += line[lead] == '\t' ? unit : 1;
        const int level = (2 * sp + unit) / (2 * unit);
        sp = level * 5;
        if (sp > 90) sp = 30;
        std::string right = AllTrim(std::string_view(line).substr(lead));

        const int rightLen = Len(right);
        if (rightLen > 0 && sp + rightLen > 75 && Replicate(Left(right, 1), rightLen) == right)
            right = Replicate(Left(right, 1), std::max(0, 75 - sp));
        std::string print = TabsToSpaces(Space(sp) + right);

        // One tab a level, the level before the printed fall-back for deep ones.
        rewrite += std::string(std::size_t(level), '\t') + right + "\r\n";

        if (out.bodyPoints() != 8) {
            out.bodySize(8);
            GraSetColor(oPrinterPS, GRA_CLR_BLACK);
        }
        out.number(number);

        if (!print.empty() && print[0] != ' ' && Len(print) <= 75) out.bodySize(10);

        int color = continued ? keptColor : KeywordColor(Upper(Left(AllTrim(print), 5)));
        if (!continued && Occurs(Upper(Left(print, 5)), "METHOD")) color = GRA_CLR_RED;
        GraSetColor(oPrinterPS, color);

        // The rows are cut from the front of the line as it stands, its
        // length kept as they go: a line of megabytes (a minified file) is
        // walked once, not once a row.
        const std::string body = AllTrim(print);
        std::string_view rest = body;
        int restLen = Len(rest);
        bool wrapped = false;
        while (sp + restLen > 93) {
            const int limit = 93 - sp;
            const std::string_view within = rest.substr(0, BytesOf(rest, limit));
            int p = 0;
            for (char c : breakChars)
                if ((p = RAt(std::string_view(&c, 1), within)) > 0) break;
            if (p == 0) p = limit;
            if (out.bodyPoints() != 8) out.bodySize(8);
            const std::size_t cut = BytesOf(rest, p);
            out.row(Space(8 + sp) + AllTrim(rest.substr(0, cut)) + " ;");
            rest.remove_prefix(cut);
            restLen -= p;
            const std::size_t lead = std::size_t(Blanks(rest));  // one byte each
            rest.remove_prefix(lead);
            restLen -= int(lead);
            out.nextRow(cFilename, modified, color);
            wrapped = true;
        }
        print = wrapped && sp + restLen <= 90 ? "   " + std::string(rest) : std::string(rest);
        if (!print.empty()) {
            if (Occurs(Upper(Left(AllTrim(print), 4)), "ELSE|CASE")) print = "  " + print;
            out.row(Space(8 + sp) + print);
        }
        continued = !print.empty() && print.back() == ';';
        if (continued) keptColor = GraSetColor(oPrinterPS).fg;
        ++li;
    }

    while (!out.belowFloor()) out.y -= 40;
    out.foot();
    if (!printer->endDoc()) {
        RunOnGui([&] { MsgBox("The listing of " + cFilename + " was not printed: " + printer->message() + "."); });
        return false;
    }
    if (!printer->message().empty())
        RunOnGui([&] { MsgBox("The listing of " + cFilename + " was handed over, but " + printer->message() + "."); });

    if (lUpdate) {
        std::string problem;
        if (!WhollyText(bytes))
            problem = "Not rewritten, not a text file: ";
        else if (MemoRead(cFilename) != bytes || FError() != 0)
            // Saved, grown or removed by someone else while it was printed:
            // the text printed is no longer the file's, and writing it back
            // would lose their work (or bring a removed file back).
            problem = "Not rewritten, changed while it was printed: ";
        else if (!MemoWrit(cFilename, rewrite))
            problem = "Could not rewrite ";
        if (!problem.empty()) RunOnGui([&] { MsgBox(problem + cFilename); });
    }
    return true;
}

void PrintListings(const std::vector<std::string>& names, bool lUpdate)
{
    PresSpaceRef ps = PrinterPS();
    auto printer = ps ? std::dynamic_pointer_cast<XbpPrinter>(ps->device()) : nullptr;
    std::string files;
    int written = 0;
    for (const std::string& name : names) {
        if (!ListFile(name, ps, lUpdate) || !printer || printer->printFile().empty()) continue;
        files += "\n" + printer->outputFile() + " (" + name + ")";
        ++written;
    }
    if (ps) ps->destroy();
    if (written > 1) RunOnGui([&] { MsgBox("The listings were printed to files of their own:" + files); });
}

PresSpaceRef PrinterPS()
{
    PrinterRef printer = SetPrinter(true, {}, {}, true);
    // The pages chosen in the dialog are the pages of each listing printed.
    if (printer && !printer->cargo.isNil() && int(printer->cargo.at(0).number()) == XBPPDLG_PRINT_PAGERANGE) {
        const Value pages = printer->cargo.at(4);
        printer->setPageRange(int(pages.at(0).number()), int(pages.at(1).number()));
    }
    PartRef focus = SetAppFocus();
    PresSpaceRef ps = detail::PaperSpace(printer);
    if (focus) SetAppFocus(focus);
    return ps;
}

FontRef SelectFont(const PresSpaceRef& oPS, const std::string& cTitle, const std::string& cDefaultFont)
{
    PartRef appWindow = SetAppWindow();
    PartRef focus = SetAppFocus();
    auto crt = std::make_shared<XbpCrt>(25, 80);
    crt->clipChildren = false;
    crt->create(AppDesktop(), {}, Point{0, 0});
    SetAppWindow(crt);
    auto dlg = std::make_shared<XbpFontDialog>(nullptr, nullptr, nullptr, oPS);
    dlg->familyName = cDefaultFont;
    dlg->title = cTitle;
    dlg->create();
    FontRef font = dlg->display(2);
    dlg->destroy();
    crt->destroy();
    SetAppWindow(appWindow);
    if (focus) SetAppFocus(focus);
    return font;
}

}  // namespace kv
