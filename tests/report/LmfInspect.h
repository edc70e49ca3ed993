#pragma once
// Reads a recorded page back for the tests: the kinds of its records, and its texts and lines
// decoded from the properties each record stores (what SaveToStream writes after the kind).

#include "report/Lmf.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QPen>
#include <QPoint>
#include <QString>

#include <vector>

namespace vm::test {

/// The properties `record` stores, to be read in the order it writes them.
inline QByteArray StoredProperties(const TlmfObject& record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    record.Store(out);
    return bytes;
}

inline QPoint ReadPoint(QDataStream& in)
{
    qint32 x = 0, y = 0;
    in >> x >> y;
    return {x, y};
}

inline std::vector<TlmfKind> RecordKinds(const TlmfImage& img)
{
    std::vector<TlmfKind> k;
    for (const auto& r : img.Records())
        k.push_back(r->Kind());
    return k;
}

/// A recorded text with its top-left position.
struct TTextItem {
    QPoint pos;
    QString text;
};

/// The recorded texts in drawing order.
inline std::vector<TTextItem> RecordedTexts(const TlmfImage& img)
{
    std::vector<TTextItem> t;
    for (const auto& r : img.Records())
        if (r->Kind() == TlmfKind::Text) {
            QDataStream in(StoredProperties(*r));
            TTextItem item{ReadPoint(in), {}};
            in >> item.text;
            t.push_back(item);
        }
    return t;
}

/// A recorded line with the width of the pen it is drawn with.
struct TLineItem {
    QPoint from, to;
    int width;
};

/// The recorded lines (Line, and LineTo from the pen position) in drawing order.
inline std::vector<TLineItem> RecordedLines(const TlmfImage& img)
{
    std::vector<TLineItem> lines;
    QPoint pos;
    int width = 1;
    for (const auto& r : img.Records()) {
        const TlmfKind kind = r->Kind();
        if (kind != TlmfKind::Pen && kind != TlmfKind::MoveTo && kind != TlmfKind::LineTo && kind != TlmfKind::Line)
            continue;
        QDataStream in(StoredProperties(*r));
        if (kind == TlmfKind::Pen) {
            QPen pen;
            in >> pen;
            width = pen.width();
        } else if (kind == TlmfKind::MoveTo) {
            pos = ReadPoint(in);
        } else if (kind == TlmfKind::LineTo) {
            const QPoint to = ReadPoint(in);
            lines.push_back({pos, to, width});
            pos = to;
        } else {
            const QPoint from = ReadPoint(in);
            lines.push_back({from, ReadPoint(in), width});
        }
    }
    return lines;
}

} // namespace vm::test
