// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickRpt.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Forms.h"

namespace {

// The papers, in the order of TQRPaperSize: the size of the document's page,
// the name the printer is asked for.
struct Paper {
    QPageSize::PageSizeId Size;
    const char *Media;
};
constexpr Paper Papers[] = {{QPageSize::A4, "iso_a4_210x297mm"}};

// The paper sources, in the order of TQRBin, by their printer names.
constexpr const char *PaperSources[] = {"auto"};


// A file name beside the target for the document while it is written: of
// a fixed length, so that a target whose name is as long as the system
// takes still has one; hidden, in case the program is stopped meanwhile.
QByteArray temporaryBeside(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    return folder + ".quobelin-"
           + QByteArray::number(QRandomGenerator::global()->generate() | 0x80000000u, 36) + ".tmp";
}

// Gives the new file the owner, group and permission bits of the one it
// replaces, as far as the user may set them: bits meant for a group are
// kept only with that group.
void keepAccess(int fd, const struct stat &old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    mode_t mode = old.st_mode & 0777;
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_gid != old.st_gid)
        mode &= static_cast<mode_t>(~0070);
    (void)!::fchmod(fd, mode);
}

// Writes the bytes to a new file beside the target, then puts it in the
// target's place in one step: the target is the whole document or stays as
// it was. A file it replaces keeps who may read it; a new one gets the
// user's usual permissions (those the process' umask leaves). Returns 0, or
// the system's error.
int writeWhole(const QByteArray &target, const QByteArray &bytes)
{
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryBeside(target);
        // Readable by the user alone while it is written over a file that
        // may be private.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int error = 0;
    const char *data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0 && error == 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            error = errno;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (error == 0 && replacing)
        keepAccess(fd, old);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return error;
    }
    // The new name on the disk too.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

} // namespace

// ------------------------------------------------------------ the report

std::vector<TQRBand *> TQuickRep::Bands() const
{
    std::vector<TQRBand *> bands;
    for (QObject *child : children())
        if (auto *band = qobject_cast<TQRBand *>(child))
            bands.push_back(band);
    return bands;
}

void TQuickRep::PaintPage(QPainter &painter, const TQRDeviceMap &map) const
{
    // The detail band prints once at the margin corner and whole, even where
    // it reaches into the bottom margin: the report is always one page.
    const TQRCanvas canvas{painter, map, QPointF(Page.LeftMargin, Page.TopMargin)};
    for (const TQRBand *band : Bands())
        band->Print(canvas);
}

QByteArray TQuickRep::RenderPdf(int resolution) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(resolution);
        writer.setTitle(ReportTitle);
        // The whole sheet is the drawing area: positions count from the
        // paper's corner, the printer loses what it cannot reach.
        writer.setPageLayout(QPageLayout(QPageSize(Papers[Page.PaperSize].Size),
                                         Page.Orientation == poPortrait ? QPageLayout::Portrait
                                                                        : QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        TQRDeviceMap map;
        map.DpiX = map.DpiY = resolution;
        map.ScreenDpi = DisplayPixelsPerInch();
        PaintPage(painter, map);
        painter.end();
    }
    return buffer.data();
}

TQuickRep::TPrintOutcome TQuickRep::Print(QByteArray drawn)
{
    if (printing_)
        return {};
    printing_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{printing_};

    TSpoolerJob job;
    job.Title = ReportTitle;
    job.Copies = PrinterSettings.Copies;
    job.Duplex = PrinterSettings.Duplex;
    job.Portrait = Page.Orientation == poPortrait;
    job.Media = Papers[Page.PaperSize].Media;
    job.MediaSource = PaperSources[PrinterSettings.OutputBin];
    job.Document = drawn.isEmpty() ? RenderPdf(TSpooler::Resolution) : std::move(drawn);
    if (job.Document.isEmpty())
        throw EPrinter(EPrinter::PageNotProduced);

    TSpoolerOutcome handed;
    const auto submit = [&] { handed = Spooler.Submit(job); };
    if (Application)
        Application->WaitFor(submit);
    else
        submit();
    TPrintOutcome outcome;
    outcome.Printer = handed.Printer;
    outcome.StateMessage = handed.StateMessage;
    outcome.Reasons = handed.Reasons;
    switch (handed.Kind) {
    case TSpoolerOutcome::NoPrinter: outcome.Result = prNoPrinter; break;
    case TSpoolerOutcome::Printed: outcome.Result = prPrinted; break;
    case TSpoolerOutcome::Held: outcome.Result = prHeld; break;
    case TSpoolerOutcome::Waiting: outcome.Result = prWaiting; break;
    }
    return outcome;
}

void TQuickRep::SavePdf(const QString &path) const
{
    EPrinter failure(EPrinter::NotSaved);
    failure.Path = path;
    const QByteArray document = RenderPdf(TSpooler::Resolution);
    if (document.isEmpty()) {
        failure.Kind = EPrinter::PageNotProduced;
        throw failure;
    }
    // A link to a file: the file it names is replaced, the link stays.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    if (const int error = writeWhole(QFile::encodeName(target), document)) {
        failure.Errno = error;
        throw failure;
    }
}
