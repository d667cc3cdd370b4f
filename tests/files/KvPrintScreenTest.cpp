// The screen-print thread: a picture put on the clipboard is printed to PDF,
// where the page says; the clipboard is emptied afterwards unless something
// newer is on it; text is never touched.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QTemporaryDir>
#include <functional>

#include "ListingTestSupport.h"
#include "files/KvPrintScreen.h"
#include "files/ListFile.h"
#include "gra/PresSpaceImpl.h"
#include "gui/XbpClipBoard.h"
#include "support/PictureBytes.h"
#include "support/ScriptedAnswers.h"

using namespace rt;
using kvtest::ScriptedDialogs;

namespace {

class PrintScreen : public listtest::Listing {
protected:
    void TearDown() override
    {
        if (m_thread) {
            m_thread->stop();
            EXPECT_TRUE(kvtest::RunUntil([&] { return !m_thread->active(); }, 5000));
            m_thread->synchronize();
        }
        Listing::TearDown();
    }
    // Starts the thread with a picture on the clipboard, and waits until the
    // thread has thrown it away: then it looks at the clipboard.
    void start(int clearWait)
    {
        put(picture(40, 40, qRgb(0, 0, 255)));
        m_thread = std::make_shared<kv::KvPrintScreen>();
        m_thread->nClearWait = clearWait;
        m_thread->start();
        ASSERT_TRUE(kvtest::RunUntil([&] { return empty(); }));
    }
    // Puts a picture or a text on the clipboard as another program would.
    void put(const Value& data)
    {
        ASSERT_TRUE(kvtest::RunUntil([&] { return m_board->open(); }));
        m_board->setBuffer(data);
        m_board->close();
    }
    static Value picture(int w, int h, QRgb color)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(color);
        auto bmp = std::make_shared<XbpBitmap>();
        bmp->create();
        SetBitmapImage(*bmp, img);
        return Value(bmp);
    }
    Value formats()
    {
        Value f;
        EXPECT_TRUE(kvtest::RunUntil([&] { return m_board->open(); }));
        f = m_board->queryFormats();
        Value text = m_board->getBuffer(XBPCLPBRD_TEXT);
        m_board->close();
        return f.size() == 1 && text.isText() ? Value(text) : f;
    }
    bool empty()
    {
        Value f = formats();
        return f.isArray() && f.size() == 0;
    }

    // Puts a picture's bytes in one format on the clipboard, as another program offers a picture.
    static void putBytes(const QString& format, const QByteArray& bytes)
    {
        auto* data = new QMimeData;
        data->setData(format, bytes);
        QApplication::clipboard()->setMimeData(data);
    }
    // Answers the message box the thread shows from its own time: closes it
    // once it shows, its text in m_message.
    void answerMessageWhenShown()
    {
        m_message.clear();
        m_answerer.setInterval(10);
        QObject::connect(&m_answerer, &QTimer::timeout, [this] {
            for (const PartRef& p : AppDesktop()->childList()) {
                auto box = std::dynamic_pointer_cast<XbpDialog>(p);
                if (!box || box == m_app || !box->isVisible()) continue;
                m_answerer.stop();
                for (const PartRef& c : box->drawingArea()->childList())
                    if (auto s = std::dynamic_pointer_cast<XbpStatic>(c)) m_message = s->caption.text();
                kvtest::CloseBox(box);
                return;
            }
        });
        m_answerer.start();
    }

    QTimer m_answerer;
    std::string m_message;
    std::shared_ptr<kv::KvPrintScreen> m_thread;
    std::shared_ptr<XbpClipBoard> m_board = std::make_shared<XbpClipBoard>();
};

using kvtest::BmpHead;
using kvtest::Encoded;

// The box of the red pixels of page 1, in 0.1 mm from the bottom-left corner.
struct Box {
    double left = 1e9, bottom = 1e9, right = -1, top = -1;
};
Box RedBox(const std::string& pdf, int page = 1)
{
    QTemporaryDir dir;
    const int dpi = 50;
    const QString n = QString::number(page);
    QProcess::execute("pdftoppm", {"-r", QString::number(dpi), "-f", n, "-l", n, "-singlefile", "-png",
                                   QString::fromStdString(pdf), dir.path() + "/p"});
    QImage img(dir.path() + "/p.png");
    Box b;
    const double k = 254.0 / dpi;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y);
            if (qRed(c) < 200 || qGreen(c) > 60 || qBlue(c) > 60) continue;
            b.left = std::min(b.left, x * k);
            b.right = std::max(b.right, (x + 1) * k);
            b.top = std::max(b.top, (img.height() - y) * k);
            b.bottom = std::min(b.bottom, (img.height() - y - 1) * k);
        }
    return b;
}

TEST_F(PrintScreen, APictureIsPrintedAndTheClipboardEmptiedAfterwards)
{
    ScriptedDialogs dialogs({kvtest::PrintOk()});
    start(30);
    kvtest::DispatchFor(100);
    EXPECT_FALSE(std::filesystem::exists(job(1))) << "a picture there at the start is thrown away unprinted";
    EXPECT_TRUE(dialogs.requests().empty());
    put("some text");
    kvtest::DispatchFor(100);
    EXPECT_EQ(formats(), Value("some text")) << "text is not touched";

    put(picture(200, 100, qRgb(255, 0, 0)));
    ASSERT_TRUE(kvtest::RunUntil([&] { return std::filesystem::exists(job(1)); }, 5000));
    ASSERT_TRUE(kvtest::RunUntil([&] { return empty(); }, 5000)) << "emptied after the wait";
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].kind, DialogKind::Print);
    EXPECT_TRUE(dialogs.requests()[0].enablePrintToFile);
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));

    // The whole printable width (all of A4's 2100 here), half as high, its top 20 mm below the paper's.
    Box b = RedBox(job(1));
    EXPECT_NEAR(b.left, 0, 6);
    EXPECT_NEAR(b.right, 2100, 6);
    EXPECT_NEAR(b.top, 2770, 6);
    EXPECT_NEAR(b.bottom, 1720, 6);
    EXPECT_FALSE(std::filesystem::exists(job(2)));
}

// Two copies asked for, printed to a file: the picture on each page, in the
// same place.
TEST_F(PrintScreen, EachCopyPrintedToAFileHoldsThePicture)
{
    const std::string file = m_tmp / "screen.pdf";
    rt::DialogAnswer answer = kvtest::PrintToFile(file);
    answer.numCopies = 2;
    ScriptedDialogs dialogs({answer});
    start(30);
    kvtest::DispatchFor(100);
    put(picture(200, 100, qRgb(255, 0, 0)));
    ASSERT_TRUE(kvtest::RunUntil([&] { return std::filesystem::exists(file); }, 5000));
    ASSERT_EQ(kvtest::ReadPdf(file).pages, 2);
    const Box first = RedBox(file, 1), second = RedBox(file, 2);
    EXPECT_NEAR(first.left, 0, 6);
    EXPECT_NEAR(first.right, 2100, 6);
    EXPECT_NEAR(first.top, 2770, 6);
    EXPECT_NEAR(first.bottom, 1720, 6);
    EXPECT_NEAR(second.left, first.left, 1);
    EXPECT_NEAR(second.right, first.right, 1);
    EXPECT_NEAR(second.top, first.top, 1);
    EXPECT_NEAR(second.bottom, first.bottom, 1);
}

TEST_F(PrintScreen, WhatIsCopiedDuringTheWaitStays)
{
    ScriptedDialogs dialogs({kvtest::PrintOk(), DialogAnswer::cancel()});
    start(100);
    put(picture(100, 100, qRgb(255, 0, 0)));
    ASSERT_TRUE(kvtest::RunUntil([&] { return std::filesystem::exists(job(1)); }, 5000));
    put("newer");
    kvtest::DispatchFor(1500);
    EXPECT_EQ(formats(), Value("newer"));

    // Cancelled: nothing printed, the picture still emptied after the wait.
    put(picture(100, 100, qRgb(255, 0, 0)));
    ASSERT_TRUE(kvtest::RunUntil([&] { return dialogs.requests().size() == 2; }, 5000));
    ASSERT_TRUE(kvtest::RunUntil([&] { return empty(); }, 5000));
    EXPECT_FALSE(std::filesystem::exists(job(2)));
}

// A screen print within the wait after a print is not printed: the wait's
// end empties the clipboard, the new picture with it.
TEST_F(PrintScreen, APictureCopiedDuringTheWaitIsClearedUnprinted)
{
    ScriptedDialogs dialogs({kvtest::PrintOk(), kvtest::PrintOk()});
    start(100);
    put(picture(100, 100, qRgb(255, 0, 0)));
    ASSERT_TRUE(kvtest::RunUntil([&] { return std::filesystem::exists(job(1)); }, 5000));
    put(picture(50, 50, qRgb(255, 0, 0)));
    ASSERT_TRUE(kvtest::RunUntil([&] { return empty(); }, 5000));
    EXPECT_EQ(dialogs.requests().size(), 1u) << "the second picture was printed";
    EXPECT_FALSE(std::filesystem::exists(job(2)));
}

// A screen print while another print dialog is open (the listing's) waits
// until it closed: one print dialog at a time.
TEST_F(PrintScreen, OnePrintDialogAtATime)
{
    ScriptedDialogs dialogs({kvtest::PrintOk(), kvtest::PrintOk()});
    start(30);
    int open = 0, most = 0;
    bool first = true;
    dialogs.onShow([&](const DialogRequest&) {
        most = std::max(most, ++open);
        if (first) {
            first = false;
            // Copied while the dialog shows; the dialog's loop serves what the thread asks meanwhile.
            put(picture(100, 100, qRgb(255, 0, 0)));
            EXPECT_TRUE(kvtest::RunUntil([&] { return m_thread->waits() > 0 || most > 1; }, 5000));
        }
        --open;
    });
    PresSpaceRef ps = kv::PrinterPS();
    ASSERT_TRUE(ps);
    ps->destroy();
    ASSERT_TRUE(kvtest::RunUntil([&] { return std::filesystem::exists(job(1)); }, 5000)) << "printed afterwards";
    EXPECT_EQ(most, 1) << "a second print dialog over the first";
    EXPECT_EQ(dialogs.requests().size(), 2u);
}

// The clipboard is open to one part at a time: while another holds it, the
// thread waits for it rather than missing the picture or the emptying.
TEST_F(PrintScreen, WhileAnotherPartHoldsTheClipboardNothingIsMissed)
{
    ScriptedDialogs dialogs({kvtest::PrintOk()});
    // Holds the clipboard from before `meanwhile` until `ms` later: the thread
    // can take it at no moment in between.
    auto holding = [&](int ms, const std::function<void()>& meanwhile) {
        ASSERT_TRUE(kvtest::RunUntil([&] { return m_board->open(); }));
        meanwhile();
        kvtest::DispatchFor(ms);
        const Value f = m_board->queryFormats();
        m_board->close();
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f.at(0), Value(XBPCLPBRD_BITMAP)) << "the picture is still there while held";
    };
    put(picture(40, 40, qRgb(0, 0, 255)));
    m_thread = std::make_shared<kv::KvPrintScreen>();
    m_thread->nClearWait = 100;
    holding(400, [&] { m_thread->start(); });
    ASSERT_TRUE(kvtest::RunUntil([&] { return empty(); })) << "thrown away once free";

    holding(500, [&] { m_board->setBuffer(picture(100, 100, qRgb(255, 0, 0))); });
    EXPECT_TRUE(dialogs.requests().empty());
    ASSERT_TRUE(kvtest::RunUntil([&] { return std::filesystem::exists(job(1)); }, 5000)) << "printed once free";
    // Past the second the thread waits before emptying.
    holding(1500, [] {});
    ASSERT_TRUE(kvtest::RunUntil([&] { return empty(); }, 3000)) << "emptied once free";
    EXPECT_FALSE(std::filesystem::exists(job(2)));
}

TEST_F(PrintScreen, WhileNothingIsCopiedTheThreadSleeps)
{
    start(30);
    // Until a second passes without a turn (a thread that polls turns five times a second).
    auto settled = [&] {
        for (int i = 0; i < 10; ++i) {
            const int turns = m_thread->turns();
            kvtest::DispatchFor(600);
            if (m_thread->turns() == turns) return true;
        }
        return false;
    };
    // The picture thrown away at the start may be a change it looks at once.
    ASSERT_TRUE(settled()) << "it keeps turning though nothing was copied";
    const int looks = m_thread->looks();
    const int turns = m_thread->turns();
    kvtest::DispatchFor(1000);
    EXPECT_EQ(m_thread->turns(), turns) << "woke though nothing was copied";

    put("some text");
    ASSERT_TRUE(kvtest::RunUntil([&] { return m_thread->looks() == looks + 1; }, 3000)) << "a copy is looked at";
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_thread->looks(), looks + 1) << "once";

    // A stop ends the sleep at once.
    m_thread->stop();
    EXPECT_TRUE(kvtest::RunUntil([&] { return !m_thread->active(); }, 1000));
}

// A picture over what the toolkit reads by default (128 MB) is printed, as
// screen shots of large screens are; one more than may be read at all is
// not dropped in silence: the user reads that it was not printed.
TEST_F(PrintScreen, LargePicturesArePrintedOrTheUserIsTold)
{
    ScriptedDialogs dialogs({kvtest::PrintOk()});
    start(30);
    answerMessageWhenShown();
    QImage photo(8000, 6000, QImage::Format_RGB32);
    photo.fill(qRgb(255, 0, 0));
    putBytes("image/png", Encoded(photo, "PNG"));
    photo = QImage();
    ASSERT_TRUE(kvtest::RunUntil([&] { return std::filesystem::exists(job(1)); }, 20000)) << m_message;
    ASSERT_TRUE(kvtest::RunUntil([&] { return empty(); }, 5000));
    EXPECT_EQ(m_message, "");
    // The whole printable width, three quarters of it high.
    Box b = RedBox(job(1));
    EXPECT_NEAR(b.left, 0, 6);
    EXPECT_NEAR(b.right, 2100, 6);
    EXPECT_NEAR(b.top, 2770, 6);
    EXPECT_NEAR(b.bottom, 2770 - 1575, 6);

    m_answerer.start();
    putBytes("image/bmp", BmpHead(12000, 12000));
    ASSERT_TRUE(kvtest::RunUntil([&] { return !m_message.empty(); }, 5000));
    EXPECT_EQ(m_message, "The screen print was not printed: the picture on the clipboard could not be read.");
    ASSERT_TRUE(kvtest::RunUntil([&] { return empty(); }, 5000)) << "emptied after the wait all the same";
    EXPECT_EQ(dialogs.requests().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(job(2)));
}

// A page that does not reach its file is not printed in silence: the user
// reads why, whether the file could not be made or the disk had no room; a
// file that was there stays as it was.
TEST_F(PrintScreen, APageThatIsNotWrittenSaysWhy)
{
    const std::string point = m_tmp / "full";
    listtest::FullDisk disk(point);
    const std::string old = "%PDF-1.4 an older page\n";
    if (disk.ok()) {
        disk.free();
        systest::writeFile(point + "/kept.pdf", old);
        disk.fill();
    }
    struct Case {
        std::string file, why;
        bool onFullDisk;
    } cases[] = {
        {m_tmp / "missing/shot.pdf", "cannot be written", false},
        {point + "/shot.pdf", "could not be written: there is not enough space on the disk", true},
        {point + "/kept.pdf", "could not be written: there is not enough space on the disk", true},
    };
    for (const Case& c : cases) {
        if (c.onFullDisk && !disk.ok()) {
            std::cout << "not checked on a full disk: " << disk.skipReason() << std::endl;
            continue;
        }
        kvtest::ScriptedDialogs dialogs({kvtest::PrintToFile(c.file)});
        std::string message;
        answerMessage(message);
        EXPECT_FALSE(kv::PrintWindow(picture(200, 100, qRgb(255, 0, 0)).as<XbpBitmap>())) << c.file;
        EXPECT_EQ(message, "The screen print was not printed: the file " + c.file + " " + c.why + ".");
        if (c.file.ends_with("kept.pdf")) {
            EXPECT_EQ(systest::readFile(c.file), old);
        } else {
            EXPECT_FALSE(std::filesystem::exists(c.file));
        }
        if (c.onFullDisk) {
            EXPECT_EQ(systest::entriesOf(point), (std::vector<std::string>{"filler", "kept.pdf"})) << c.file;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(job(1))) << "nothing went to the printer";
}

}  // namespace
