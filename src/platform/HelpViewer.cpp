// The help window. Built on Qt Help when the build found it; without it the
// window still opens and says that this build carries no help.
#include "HelpViewer.h"

#include "Platform.h"
#include "ProgramFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#ifdef POSTLYNE_HAVE_QT_HELP
#include <QHeaderView>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpEvent>
#include <QHelpIndexModel>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QScrollBar>
#include <QToolTip>
#endif

namespace platform {

namespace {

    // File names, folders and engine messages go into HTML pages, where a "<" or "&" in them would
    // be read as markup.
    QString escaped(const QString& text) { return text.toHtmlEscaped(); }

    // At most this share of the window goes to the contents when its titles are long;
    // beyond it a title is scrolled to, and its tool tip shows it whole.
    constexpr double WidestContentsShare = 0.45;

#ifdef POSTLYNE_HAVE_QT_HELP
    // Whether the title of `index` runs out of the tree's visible width.
    bool titleIsCut(const QTreeView* tree, const QModelIndex& index)
    {
        const QRect shown = tree->visualRect(index);
        return shown.left() + tree->sizeHintForIndex(index).width() > tree->viewport()->width();
    }

    // Shows the whole title of a contents entry that the tree's width cuts.
    class WholeTitleTips : public QObject {
    public:
        explicit WholeTitleTips(QTreeView* tree)
            : QObject(tree)
            , m_tree(tree)
        {
            tree->viewport()->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::ToolTip)
                return QObject::eventFilter(watched, event);
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = m_tree->indexAt(help->pos());
            if (index.isValid() && titleIsCut(m_tree, index))
                QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(),
                    m_tree->viewport(), m_tree->visualRect(index));
            else
                QToolTip::hideText();
            return true;
        }

    private:
        QTreeView* m_tree;
    };
#endif

} // namespace

#ifdef POSTLYNE_HAVE_QT_HELP
// Reads the pages out of the help collection.
class HelpBrowser : public QTextBrowser {
public:
    // The engine may be null; pages are then loaded as in a plain text browser.
    HelpBrowser(QHelpEngine* engine, QWidget* parent)
        : QTextBrowser(parent)
        , m_engine(engine)
    {
    }

    // The browser asks here for a page and for the images and style sheets it names. Addresses of
    // the "qthelp" scheme exist only inside the collection, so the engine supplies their bytes;
    // other addresses, or a browser without an engine, take the usual path.
    QVariant loadResource(int type, const QUrl& url) override
    {
        if (m_engine && url.scheme() == QLatin1String("qthelp"))
            return m_engine->fileData(url);
        return QTextBrowser::loadResource(type, url);
    }

private:
    // Not owned here: the engine is a child of the help window.
    QHelpEngine* m_engine;
};
#else
using HelpBrowser = QTextBrowser;
#endif

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(const QString& collectionFile)
        : QWidget(nullptr, Qt::Window)
    {
        setWindowTitle(HelpTitle);
        resize(780, 560);
        // This order matters: buildControls() reads m_opened and m_engine, and showMissingFile()
        // writes into the browser that buildControls() makes.
        openHelpFile(collectionFile);
        buildControls();
        if (!m_opened)
            showMissingFile(collectionFile);
    }

    // Comes forward even without a help file, because the window then shows the page that explains
    // the failure.
    void showTopic(int topic)
    {
        bringForward();
        if (!m_opened)
            return;
#ifdef POSTLYNE_HAVE_QT_HELP
        // Topic 12 is looked up as the identifier "topic-12"; a number the collection does not
        // know gives an empty list.
        const QList<QHelpLink> links
            = m_engine->documentsForIdentifier(QStringLiteral("topic-%1").arg(topic));
        if (links.isEmpty()) {
            showOwnPage(QStringLiteral("<h2>No help on this topic</h2>"
                                       "<p>The help file has no page for topic %1. "
                                       "Choose a subject from the Contents or the Index.</p>")
                            .arg(topic));
            return;
        }
        // When several pages carry the identifier, the first one is shown.
        m_browser->setSource(links.first().url);
#else
        Q_UNUSED(topic);
#endif
    }

    // Without a help file the tab widget is empty and hidden, so choosing a tab does nothing and
    // showTopic() only brings the window forward.
    void showContents()
    {
        m_tabs->setCurrentIndex(0);
        showTopic(5);
    }

    // The early return also protects m_search, which is null unless the help file was opened.
    void searchKeyword(const QString& key)
    {
        bringForward();
        if (!m_opened)
            return;
        // The contents page stands beside the index until a keyword is chosen.
        if (m_browser->source().isEmpty())
            showTopic(5);
        m_tabs->setCurrentIndex(1);
        m_search->setText(key);
        m_search->selectAll();
        m_search->setFocus();
        // Setting the text filters through textChanged only when the text differs from what stood
        // there. This call covers a repeated search for the same word; filtering twice does no
        // harm.
        filterIndex(key);
    }

    bool opened() const { return m_opened; }
    QUrl currentPage() const { return m_browser->source(); }
    QString currentPageText() const { return m_browser->toPlainText(); }

    // Reads the rows as they stand after the last filterIndex(). The list is empty when there is
    // no index, or when its model has no rows yet.
    QStringList visibleKeywords() const
    {
        QStringList words;
#ifdef POSTLYNE_HAVE_QT_HELP
        if (m_index) {
            QAbstractItemModel* model = m_index->model();
            for (int row = 0; model && row < model->rowCount(); ++row)
                words.append(model->data(model->index(row, 0)).toString());
        }
#endif
        return words;
    }

private:
    // Every early return leaves m_opened false and a reason in m_problem, which showMissingFile()
    // puts on the page.
    void openHelpFile(const QString& collectionFile)
    {
#ifdef POSTLYNE_HAVE_QT_HELP
        // Tested before an engine is made, so that a missing file gets a plain reason of its own.
        if (!QFileInfo(collectionFile).isFile()) {
            m_problem = QStringLiteral("The file does not exist.");
            return;
        }
        // As a child of the window the engine is freed with it, also after the failures below.
        m_engine = new QHelpEngine(collectionFile, this);
        // Must be set before setupData() opens the collection, so that the file is not opened for
        // writing; an installed copy may lie where the user cannot write.
        m_engine->setReadOnly(true);
        if (!m_engine->setupData()) {
            m_problem = m_engine->error();
            return;
        }
        // A collection only refers to its page files, so it can open well while they are gone.
        // Each registered one is looked for on disk: with two registered and one missing,
        // pagesThere ends false, as it does with none registered.
        const QStringList pages = m_engine->registeredDocumentations();
        bool pagesThere = !pages.isEmpty();
        for (const QString& name : pages)
            pagesThere = pagesThere && QFileInfo(m_engine->documentationFileName(name)).isFile();
        if (!pagesThere) {
            m_problem
                = QStringLiteral("The help pages (\"ply.qch\") that belong beside it are missing.");
            return;
        }
        m_opened = true;
#else
        Q_UNUSED(collectionFile);
        m_problem = QStringLiteral("This copy of Postlyne was built without the help module.");
#endif
    }

    void buildControls()
    {
        auto* splitter = new QSplitter(Qt::Horizontal, this);
        m_splitter = splitter;
        m_tabs = new QTabWidget(splitter);

#ifdef POSTLYNE_HAVE_QT_HELP
        m_browser = new HelpBrowser(m_opened ? m_engine : nullptr, splitter);
        if (m_opened) {
            // The pages' style sheet, for every page the browser shows.
            const QByteArray css
                = m_engine->fileData(QUrl(QStringLiteral("qthelp://postlyne.help/doc/style.css")));
            m_browser->document()->setDefaultStyleSheet(QString::fromUtf8(css));
            QHelpContentWidget* contents = m_engine->contentWidget();
            m_tabs->addTab(contents, QStringLiteral("&Contents"));
            connect(contents, &QHelpContentWidget::linkActivated, this,
                [this](const QUrl& url) { m_browser->setSource(url); });
            // Long titles scroll sideways rather than being cut at the tree's edge.
            contents->header()->setStretchLastSection(false);
            contents->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
            new WholeTitleTips(contents);
            connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, contents,
                [this, contents] {
                    contents->expandAll();
                    fitContentsPane(contents);
                });

            auto* indexPage = new QWidget;
            auto* indexLayout = new QVBoxLayout(indexPage);
            auto* prompt = new QLabel(QStringLiteral("&Type a word to look for:"), indexPage);
            m_search = new QLineEdit(indexPage);
            prompt->setBuddy(m_search);
            m_index = m_engine->indexWidget();
            indexLayout->addWidget(prompt);
            indexLayout->addWidget(m_search);
            indexLayout->addWidget(m_index);
            m_tabs->addTab(indexPage, QStringLiteral("&Index"));
            connect(m_search, &QLineEdit::textChanged, this,
                [this](const QString& text) { filterIndex(text); });
            connect(m_search, &QLineEdit::returnPressed, m_index,
                &QHelpIndexWidget::activateCurrentItem);
            connect(m_index, &QHelpIndexWidget::documentActivated, this,
                [this](const QHelpLink& link, const QString&) { m_browser->setSource(link.url); });
            connect(m_index, &QHelpIndexWidget::documentsActivated, this,
                [this](const QList<QHelpLink>& links, const QString&) {
                    if (!links.isEmpty())
                        m_browser->setSource(links.first().url);
                });
            // The index is built in the background; a search asked for before it was
            // ready is applied again once it is.
            connect(m_engine->indexModel(), &QHelpIndexModel::indexCreated, this,
                [this] { filterIndex(m_search->text()); });
        }
#else
        m_browser = new QTextBrowser(splitter);
#endif
        if (!m_opened)
            m_tabs->hide();
        m_browser->setOpenExternalLinks(false);
        splitter->setStretchFactor(1, 1);
        splitter->setSizes({ 230, 550 });

        auto* buttons = new QHBoxLayout;
        auto* back = new QPushButton(QStringLiteral("&Back"), this);
        auto* contentsButton = new QPushButton(QStringLiteral("C&ontents"), this);
        // Alt+C belongs to the Contents tab; Escape closes the window too.
        auto* close = new QPushButton(QStringLiteral("C&lose"), this);
        buttons->addWidget(contentsButton);
        buttons->addWidget(back);
        buttons->addStretch(1);
        buttons->addWidget(close);
        connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        back->setEnabled(false);
        connect(contentsButton, &QPushButton::clicked, this, [this] { showContents(); });
        contentsButton->setEnabled(m_opened);
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(splitter, 1);
    }

#ifdef POSTLYNE_HAVE_QT_HELP
    // Widens the contents to their widest title, up to a share of the window.
    void fitContentsPane(QTreeView* contents)
    {
        // The window's width, which holds before the window is first laid out too.
        const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
        const int total = width() - margins.left() - margins.right();
        const int around = m_tabs->width() - contents->viewport()->width();
        const QAbstractItemView* view = contents; // where the width hint is public
        const int wanted = view->sizeHintForColumn(0) + std::max(around, 0)
            + contents->verticalScrollBar()->sizeHint().width();
        const int pane = std::min(wanted, int(total * WidestContentsShare));
        if (pane > m_splitter->sizes().value(0))
            m_splitter->setSizes({ pane, std::max(total - pane, 0) });
    }
#endif

    void filterIndex(const QString& key)
    {
#ifdef POSTLYNE_HAVE_QT_HELP
        if (m_index)
            m_index->filterIndices(key);
#else
        Q_UNUSED(key);
#endif
    }

    // The HTML is used as it is, so callers escape any outside text first.
    void showOwnPage(const QString& html) { m_browser->setHtml(html); }

    void showMissingFile(const QString& collectionFile)
    {
        const QFileInfo file(collectionFile);
        // The three values are filled in by one arg() call, so a "%2" inside a file name is not
        // taken for a placeholder. whereItLooked() returns finished HTML and is not escaped again.
        showOwnPage(QStringLiteral("<h2>Help is not available</h2>"
                                   "<p>Postlyne could not open its help file <b>%1</b>.</p>"
                                   "<p>%2</p>"
                                   "%3"
                                   "<p>The help file is made when Postlyne is built; building or "
                                   "installing Postlyne again brings it back.</p>"
                                   "<p>Everything else in Postlyne works without it.</p>")
                        .arg(escaped(file.fileName()), escaped(m_problem), whereItLooked(file)));
    }

    // Where a help file that is there but cannot be used lies, or where a missing one was
    // looked for. The program's own search goes beside the program and then through every
    // folder where an installation puts it; the user needs all of them to put it right.
    static QString whereItLooked(const QFileInfo& file)
    {
        const QString folder = escaped(QDir::toNativeSeparators(file.absolutePath()));
        if (file.exists())
            return QStringLiteral("<p>It lies in the folder <tt>%1</tt>.</p>").arg(folder);
        const QStringList searched = programFileDirectories(ProgramFileKind::Data);
        // A file named in a folder outside the program's own search was looked for only there, so
        // only that folder is reported.
        if (!searched.contains(QDir::cleanPath(file.absolutePath())))
            return QStringLiteral("<p>It was looked for in the folder <tt>%1</tt>.</p>")
                .arg(folder);
        QString items;
        for (const QString& directory : searched)
            items += QStringLiteral("<li><tt>%1</tt></li>")
                         .arg(escaped(QDir::toNativeSeparators(directory)));
        return QStringLiteral(
            "<p>It was looked for beside the program first, then in the "
            "folders where an installation puts it, in this order:</p><ul>%1</ul>")
            .arg(items);
    }

    void bringForward()
    {
        // Help asked for from a modal dialog (F1 in it) would be blocked by that dialog
        // like every other window, and could be neither read on nor closed until the
        // dialog went. As the dialog's transient it takes input and stays above it;
        // asked for from anywhere else it stands on its own again.
        QWidget* modal = QApplication::activeModalWidget();
        QWindow* owner = modal && modal != this ? modal->window()->windowHandle() : nullptr;
        if (!windowHandle())
            winId();
        if (windowHandle() && windowHandle()->transientParent() != owner)
            windowHandle()->setTransientParent(owner);
        if (isMinimized())
            showNormal();
        else
            show();
        raise();
        activateWindow();
    }

#ifdef POSTLYNE_HAVE_QT_HELP
    QHelpEngine* m_engine = nullptr;
    QHelpIndexWidget* m_index = nullptr;
#endif
    QSplitter* m_splitter = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    QTextBrowser* m_browser = nullptr;
    QString m_problem;
    bool m_opened = false;
};

// Only stores the path; the file is first touched when ensureWindow() makes the window.
HelpViewer::HelpViewer(QString collectionFile)
    : m_collectionFile(std::move(collectionFile))
{
}

// Defined here because the unique_ptr needs the full HelpWindow type to delete it, and the header
// only declares its name.
HelpViewer::~HelpViewer() = default;

QString HelpViewer::defaultHelpFile() { return findProgramFile(QStringLiteral("ply.hlp")); }

// Makes the window on first use and keeps it until quit(), so that later requests share its page
// and history.
HelpWindow& HelpViewer::ensureWindow()
{
    if (!m_window)
        m_window = std::make_unique<HelpWindow>(m_collectionFile);
    return *m_window;
}

void HelpViewer::showTopic(int topic) { ensureWindow().showTopic(topic); }
void HelpViewer::showContents() { ensureWindow().showContents(); }
void HelpViewer::searchKeyword(const QString& key) { ensureWindow().searchKeyword(key); }

// A request after this builds a new window, which tries the help file afresh.
void HelpViewer::quit() { m_window.reset(); }

// Null until help has been asked for, and again after quit(). The queries below then return empty
// values and do not create a window.
QWidget* HelpViewer::window() const { return m_window.get(); }
QUrl HelpViewer::currentPage() const { return m_window ? m_window->currentPage() : QUrl(); }
QString HelpViewer::currentPageText() const
{
    return m_window ? m_window->currentPageText() : QString();
}
bool HelpViewer::helpFileOpened() const { return m_window && m_window->opened(); }
QStringList HelpViewer::visibleKeywords() const
{
    return m_window ? m_window->visibleKeywords() : QStringList();
}

void installHelpViewer()
{
    // The window is a widget and must go before the application object does.
    auto* viewer = new HelpViewer;
    setHelp(viewer);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [viewer] {
        // Taken out before the delete, so that platform::help() is not left pointing at a
        // destroyed viewer.
        setHelp(nullptr);
        delete viewer;
    });
}

} // namespace platform
