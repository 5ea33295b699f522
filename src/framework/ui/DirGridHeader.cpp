/*
 * Draws and drives the title row of a register grid. Titles are split at '|' into levels, and a
 * group cell spans the neighbouring visible columns that share a prefix. Sort markers are kept in
 * clicking order and drawn with their ordinal. An optional filter row of line editors sits under
 * the titles. Signals from the header and its model keep the level count, the editors and their
 * geometry current. sortRequested and filterRequested leave the actual sorting and filtering to
 * the listener. Filter texts are keyed by upper-case field, so they survive when the editors are
 * rebuilt for new columns.
 */
#include "framework/ui/DirGridHeader.h"

#include "framework/ui/DirGridModel.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {

// An editor of the filter row: Enter applies the filter and goes no further, so that it neither
// edits nor chooses the grid's current row.
class FilterEditor : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    // The base handler runs first, so editingFinished still fires on Enter; only then is the event
    // accepted, so it stops at the editor; other keys keep whatever the line edit decided.
    void keyPressEvent(QKeyEvent* event) override
    {
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }
};

} // namespace

// Sections are clickable for sort markers and movable for reordering. Qt's own highlight and sort
// indicator stay off because drawCell draws the markers.
DirGridHeader::DirGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignCenter);
    setTextElideMode(Qt::ElideRight);
    // Fitting a width reads a bounded number of rows around the visible ones.
    setResizeContentsPrecision(200);
    connect(this, &QHeaderView::sectionClicked, this, &DirGridHeader::onTitleClicked);
    connect(this, &QHeaderView::sectionResized, this, &DirGridHeader::placeEditors);
    // A moved column can split or join group cells and shifts the editors, so the whole viewport
    // is repainted, not just the moved section.
    connect(this, &QHeaderView::sectionMoved, this, [this] {
        updateLevels();
        placeEditors();
        viewport()->update();
    });
    // A new section count needs one editor per section and may add or drop title levels.
    connect(this, &QHeaderView::sectionCountChanged, this, [this] {
        rebuildEditors();
        updateLevels();
    });
}

void DirGridHeader::setModel(QAbstractItemModel* model)
{
    QHeaderView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
            if (orientation == Qt::Horizontal)
                updateLevels();
        });
        // On reset, markers on sections past the new count are dropped; markers still in range
        // stay even if another field now sits there. With 5 sections, markers on 2 and 6 become a
        // marker on 2.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            m_sortMarkers.erase(std::remove_if(m_sortMarkers.begin(), m_sortMarkers.end(),
                                               [this](const SortMarker& m) { return m.section >= count(); }),
                                m_sortMarkers.end());
            rebuildEditors();
            updateLevels();
        });
    }
    // This also runs for a null model: count() is 0, so no editors are made and the level count
    // falls back to 1.
    rebuildEditors();
    updateLevels();
}

QString FitHeaderTitle(const QFontMetrics& metrics, const QString& text, int width, int height)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The number of lines the height holds, at least one: line spacing 15 and height 43 give 2
    // lines.
    const int lineCount = std::max(1, height / std::max(1, metrics.lineSpacing()));
    if (lineCount == 1)
        return metrics.elidedText(text, Qt::ElideRight, width);
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString candidate = line.isEmpty() ? words[i] : line + QLatin1Char(' ') + words[i];
        // A word that alone is wider than the cell still starts its own line; it is elided after
        // the loop.
        if (line.isEmpty() || metrics.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        lines << line;
        // Once all but one line are filled, the current word and every word after it form the last
        // line. Example: width fits "Date of", text "Date of the act", 2 lines: "Date of" is
        // closed at "the", so the last line is "the act".
        if (lines.size() == lineCount - 1) {
            // The last line takes the rest.
            line = words.mid(i).join(QLatin1Char(' '));
            break;
        }
        line = words[i];
    }
    lines << line;
    for (QString& each : lines)
        each = metrics.elidedText(each, Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

// Splitting always yields at least one part, even for an empty title, so each section has a leaf
// level.
QStringList DirGridHeader::titleParts(int section) const
{
    const QString title = model() ? model()->headerData(section, Qt::Horizontal).toString() : QString();
    return title.split(QLatin1Char('|'));
}

// The level count is the largest part count among visible sections. Geometry and heightChanged
// follow only a change of that count, but the viewport is repainted every time.
void DirGridHeader::updateLevels()
{
    int levels = 1;
    for (int section = 0; section < count(); ++section) {
        if (!isSectionHidden(section))
            levels = std::max(levels, int(titleParts(section).size()));
    }
    if (levels != m_levels) {
        m_levels = levels;
        updateGeometry();
        Q_EMIT heightChanged();
    }
    viewport()->update();
}

// With the filter row hidden this is 0, so sizeHint and paintSection leave no strip for it.
int DirGridHeader::filterHeight() const
{
    return m_filterVisible ? fontMetrics().height() + 8 : 0;
}

QSize DirGridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // Each level is at least the font height plus 6, or the base hint if taller. With a base of
    // 22, font height 16, 2 levels and the filter row shown: 22 * 2 + 24 = 68.
    const int line = std::max(fontMetrics().height() + 6, size.height());
    size.setHeight(line * m_levels + filterHeight());
    return size;
}

QSize DirGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    // The width comes from the widest single part, not the whole title, because each part is drawn
    // on its own level.
    const QStringList parts = titleParts(logicalIndex);
    int width = 0;
    for (const QString& part : parts)
        width = std::max(width, fontMetrics().horizontalAdvance(part));
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    size.setWidth(width + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 16);
    return size;
}

// Walks outward in visual order from the section and skips hidden sections. It stops at the first
// visible neighbour without the same first level+1 parts and a deeper level. A neighbour whose
// title ends at this level is therefore not joined.
QPair<int, int> DirGridHeader::groupSpan(int section, int level) const
{
    const QStringList parts = titleParts(section);
    const QStringList prefix = parts.mid(0, level + 1);
    auto sameGroup = [&](int other) {
        const QStringList otherParts = titleParts(other);
        return otherParts.size() > level + 1 && otherParts.mid(0, level + 1) == prefix;
    };
    int first = section;
    int last = section;
    for (int visual = visualIndex(section) - 1; visual >= 0; --visual) {
        const int other = logicalIndex(visual);
        if (isSectionHidden(other))
            continue;
        if (!sameGroup(other))
            break;
        first = other;
    }
    for (int visual = visualIndex(section) + 1; visual < count(); ++visual) {
        const int other = logicalIndex(visual);
        if (isSectionHidden(other))
            continue;
        if (!sameGroup(other))
            break;
        last = other;
    }
    return {first, last};
}

void DirGridHeader::drawCell(QPainter* painter, const QRect& rect, const QString& text, int markerIndex) const
{
    // Section 0 and the Middle position make every cell, group or leaf, get the same style
    // whatever its real place; markerIndex is -1 for cells without a marker.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = 0;
    option.position = QStyleOptionHeader::Middle;
    option.textAlignment = Qt::AlignCenter;
    // A cell as high as two lines or more wraps a long title instead of cutting it short.
    option.text = FitHeaderTitle(fontMetrics(), text, rect.width() - 4, rect.height() - 2);
    option.sortIndicator = QStyleOptionHeader::None;
    if (markerIndex >= 0)
        option.sortIndicator =
            m_sortMarkers[markerIndex].descending ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    // The ordinal appears only when several markers exist; a single marker shows just its arrow.
    if (markerIndex >= 0 && m_sortMarkers.size() > 1) {
        // The marker's place in the sort order, beside the arrow.
        painter->save();
        QFont small = painter->font();
        // Three quarters of the painter's font size, never below 6 points.
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
        painter->setFont(small);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->setClipRect(rect);
        painter->drawText(rect.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignTop,
                          QString::number(markerIndex + 1));
        painter->restore();
    }
}

// Each level gets an equal share of the title height. The leaf takes everything down to the filter
// strip, so with 2 levels a one-part title fills both. A group cell runs from its first member's
// left edge to its last member's right edge, so each member draws the same shared cell.
void DirGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QStringList parts = titleParts(logicalIndex);
    const int titleHeight = rect.height() - filterHeight();
    const int levelHeight = titleHeight / std::max(m_levels, 1);
    int markerIndex = -1;
    // When a section appears among the markers more than once, the last one wins.
    for (int i = 0; i < m_sortMarkers.size(); ++i) {
        if (m_sortMarkers[i].section == logicalIndex)
            markerIndex = i;
    }
    for (int level = 0; level < parts.size(); ++level) {
        const bool leaf = level == parts.size() - 1;
        const int top = rect.top() + level * levelHeight;
        const int bottom = leaf ? rect.top() + titleHeight : top + levelHeight;
        if (leaf) {
            drawCell(painter, QRect(rect.left(), top, rect.width(), bottom - top), parts[level], markerIndex);
        } else {
            const auto [first, last] = groupSpan(logicalIndex, level);
            const int left = sectionViewportPosition(first);
            const int right = sectionViewportPosition(last) + sectionSize(last);
            drawCell(painter, QRect(left, top, right - left, bottom - top), parts[level], -1);
        }
    }
    // Only the background of the filter strip is drawn; the editors are child widgets placed over
    // it.
    if (m_filterVisible) {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = QRect(rect.left(), rect.top() + titleHeight, rect.width(), filterHeight());
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    }
}

// sectionClicked carries only the index, so the modifiers and whether the press hit the filter
// strip are kept for onTitleClicked.
void DirGridHeader::mousePressEvent(QMouseEvent* event)
{
    m_pressModifiers = event->modifiers();
    m_pressInFilter = m_filterVisible && event->position().y() >= height() - filterHeight();
    QHeaderView::mousePressEvent(event);
}

void DirGridHeader::onTitleClicked(int section)
{
    // A click in the filter strip, such as on the border around an editor, does not sort.
    if (m_pressInFilter)
        return;
    clickTitle(section, m_pressModifiers.testFlag(Qt::ControlModifier));
    Q_EMIT sortRequested();
}

// With Ctrl, an existing marker turns its direction round and a new one is appended ascending.
// Without Ctrl, the markers are replaced by this section alone, descending only if it was marked
// ascending. From [(2,asc),(5,desc)], a plain click on 5 gives [(5,asc)] and on 2 gives
// [(2,desc)].
void DirGridHeader::clickTitle(int section, bool addToMarkers)
{
    const auto it = std::find_if(m_sortMarkers.begin(), m_sortMarkers.end(),
                                 [section](const SortMarker& m) { return m.section == section; });
    if (addToMarkers) {
        if (it != m_sortMarkers.end())
            it->descending = !it->descending;
        else
            m_sortMarkers << SortMarker{section, false};
    } else {
        const bool descending = it != m_sortMarkers.end() && !it->descending;
        m_sortMarkers = {SortMarker{section, descending}};
    }
    viewport()->update();
}

void DirGridHeader::setSortMarkers(const QList<SortMarker>& markers)
{
    m_sortMarkers = markers;
    viewport()->update();
}

void DirGridHeader::setFilterRowVisible(bool visible)
{
    if (visible == m_filterVisible)
        return;
    m_filterVisible = visible;
    // Hiding drops the typed texts, so no filter is left behind unseen; the rebuild then finds no
    // fields and deletes every editor.
    if (!visible)
        clearFilterTexts();
    rebuildEditors();
    updateGeometry();
    Q_EMIT heightChanged();
}

QHash<QString, QString> DirGridHeader::filterTexts() const
{
    return m_filterVisible ? m_filterTexts : QHash<QString, QString>();
}

void DirGridHeader::clearFilterTexts()
{
    m_filterTexts.clear();
    // The applied texts are cleared too, so typing the old filter again counts as a change and is
    // requested.
    m_appliedTexts.clear();
    for (QLineEdit* editor : std::as_const(m_editors))
        editor->clear();
}

void DirGridHeader::rebuildEditors()
{
    auto* gridModel = qobject_cast<DirGridModel*>(model());
    QStringList fields;
    // The list stays empty while the filter row is hidden. Without a DirGridModel, the section
    // number serves as the key.
    for (int section = 0; m_filterVisible && section < count(); ++section)
        fields << (gridModel ? gridModel->columnField(section).toUpper() : QString::number(section));
    // Same fields in the same count only need new positions; the editors and their texts stay as
    // they are.
    if (fields == m_editorFields && m_editors.size() == fields.size()) {
        placeEditors();
        return;
    }
    // An editor may be the sender of the signal that led here: it goes when control returns.
    for (QLineEdit* editor : std::as_const(m_editors)) {
        editor->hide();
        editor->deleteLater();
    }
    m_editors.clear();
    m_editorFields = fields;
    for (int section = 0; section < fields.size(); ++section) {
        const QString field = fields[section];
        auto* editor = new FilterEditor(viewport());
        editor->setObjectName(QStringLiteral("FilterEditor_%1").arg(section));
        editor->setFrame(false);
        // The text is restored by field, so a field that moved to another section keeps what was
        // typed for it.
        editor->setText(m_filterTexts.value(field));
        connect(editor, &QLineEdit::textChanged, this, [this, field](const QString& text) {
            // Empty texts are removed, so filterTexts holds only fields that have text.
            if (text.isEmpty())
                m_filterTexts.remove(field);
            else
                m_filterTexts.insert(field, text);
        });
        connect(editor, &QLineEdit::editingFinished, this, [this] {
            // editingFinished fires on Enter and on focus loss. Unless the texts changed since the
            // last request, nothing is asked, so leaving an editor untouched does not re-read the
            // result.
            if (m_filterTexts == m_appliedTexts)
                return;
            m_appliedTexts = m_filterTexts;
            // Applying the filter reads the result again; the editor's own signal ends first.
            QMetaObject::invokeMethod(this, &DirGridHeader::filterRequested, Qt::QueuedConnection);
        });
        m_editors.insert(section, editor);
    }
    placeEditors();
}

void DirGridHeader::placeEditors()
{
    const int h = filterHeight();
    for (auto it = m_editors.begin(); it != m_editors.end(); ++it) {
        const int section = it.key();
        QLineEdit* editor = it.value();
        if (isSectionHidden(section)) {
            editor->hide();
            continue;
        }
        // sectionViewportPosition follows scrolling and moved sections. The editor sits 1 pixel
        // inside its section in the bottom strip of the viewport.
        editor->setGeometry(sectionViewportPosition(section) + 1, viewport()->height() - h + 1,
                            sectionSize(section) - 2, h - 2);
        editor->show();
    }
}

void DirGridHeader::updateGeometries()
{
    // QHeaderView updates its geometries on scrolling and resizing, and the editors follow.
    QHeaderView::updateGeometries();
    placeEditors();
}
