#include "accessible/busfilter.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QRect>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>

#include "accessible/editaccessible.h"

// The filter stands in front of Qt's AT-SPI bridge
// (src/gui/accessible/linux/atspiadaptor.cpp) for the calls that the bridge
// handles so that no answer of the program's interfaces can make them safe.
// It answers or corrects them before the bridge sees them, and hands every
// other call on to it unchanged:
//
// - Text.GetRangeExtents: the bridge asks characterRect for every offset
//   from the start to the end the client gives, for ever at an end of
//   2^31 - 1. The filter moves start and end to the text's edges, which
//   leaves the answer as it was and bounds the loop; a field's range it
//   answers itself, the same rectangles joined in one pass
//   (TEditAccessible::rangeRect).
// - Text.GetBoundedRanges: the bridge's reply type is never registered with
//   Qt D-Bus, so no reply is sent. The filter replies: no ranges.
// - EditableText.InsertText: the bridge sizes the text to insert to the
//   length the client gives. The filter cuts the length to the text's.
// - org.freedesktop.DBus.Properties: the bridge reads a second argument of
//   every call, GetAll's included. The filter answers GetAll, and a Get or
//   Set with the wrong number of arguments, with an error.
// - Table calls to an object without a table (a cell), and EditableText
//   calls to one without an editable text (a label, whose value the bridge
//   then edits itself, at any offset): the filter answers them with an
//   error.
// - Table.GetRowColumnExtentsAtIndex outside the table: the bridge answers
//   "found". The filter answers as for a table without columns: not found.
// - Every method: the bridge reads its arguments by place, without
//   counting them. The filter answers a call with too few with an error,
//   counting the arguments each method takes in the bridge's own
//   description of the object (its introspection).
// - Properties.Set of org.a11y.atspi.Application's Id: the bridge sends no
//   reply. The filter replies once the bridge has stored it.
//
// Which Qt releases show each fault, how it was seen, and when the filter
// can go: doc/design.md, "Qt's faults". The end-to-end test
// e2e.accessible.bus-filter shows that the filter is in place, since the
// program itself says nothing when it does not find the bridge's
// connection.

namespace {

// The bridge's connection to the accessibility bus, found by the name the
// bridge gives it (QDBusConnection's public look-up by name; where there is
// none, the filter stays out), and the tree of object paths it serves, as
// AT-SPI names them: an object is PATH/ID, ID being its QAccessible::Id, the
// application PATH/root.
const QString kConnection = QStringLiteral("a11y");
const QString kPath = QStringLiteral("/org/a11y/atspi/accessible");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kEditableText = QStringLiteral("org.a11y.atspi.EditableText");
const QString kApplication = QStringLiteral("org.a11y.atspi.Application");
const QString kTable = QStringLiteral("org.a11y.atspi.Table");
const QString kAtspi = QStringLiteral("org.a11y.atspi.");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// AT-SPI's ATSPI_COORD_TYPE_WINDOW.
constexpr uint kWindowCoordinates = 1;

// One range of AT-SPI's GetBoundedRanges answer, (iisv).
struct TTextRange {
    qint32 start = 0;
    qint32 end = 0;
    QString content;
    QDBusVariant data;
};

QDBusArgument& operator<<(QDBusArgument& argument, const TTextRange& range)
{
    argument.beginStructure();
    argument << range.start << range.end << range.content << range.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TTextRange& range)
{
    argument.beginStructure();
    argument >> range.start >> range.end >> range.content >> range.data;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(TTextRange)

namespace {

// The object at `path`, found as the bridge finds it
// (AtSpiAdaptor::interfaceFromPath). Null where there is none.
QAccessibleInterface* ObjectAt(const QString& path)
{
    if (path == kPath + QLatin1String("/root"))
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    if (!path.startsWith(kPath + u'/'))
        return nullptr;
    bool isNumber = false;
    const QAccessible::Id id = QStringView(path).mid(kPath.size() + 1).toUInt(&isNumber);
    if (!isNumber)
        return nullptr;
    QAccessibleInterface* accessible = QAccessible::accessibleInterface(id);
    return accessible && accessible->isValid() ? accessible : nullptr;
}

// The top-level window an object is in, which window coordinates count
// from: the object itself or its nearest ancestor that is a window or a
// dialog, or a top-level object of the application (the main window, which
// has the client role). See "Qt's faults" in doc/design.md.
QAccessibleInterface* EnclosingWindow(QAccessibleInterface* accessible)
{
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    while (accessible && accessible->role() != QAccessible::Dialog && accessible->role() != QAccessible::Window
           && accessible->parent() != application)
        accessible = accessible->parent();
    return accessible;
}

// The text interface of the object at `path`, if it has one.
QAccessibleTextInterface* TextAt(const QString& path)
{
    QAccessibleInterface* accessible = ObjectAt(path);
    return accessible ? accessible->textInterface() : nullptr;
}

// Whether the object at `path` offers what a call of `interface` needs. The
// bridge takes a table call to an object with only a table cell's interface,
// and an editable-text call to any object at all.
bool Offers(const QString& path, const QString& interface)
{
    QAccessibleInterface* accessible = ObjectAt(path);
    if (!accessible)
        return true;  // the bridge answers for no object itself
    if (interface == kTable)
        return accessible->tableInterface() != nullptr;
    if (interface == kEditableText)
        return accessible->editableTextInterface() != nullptr && accessible->textInterface() != nullptr;
    return true;
}

class TBusFilter final : public QDBusVirtualObject {
public:
    explicit TBusFilter(QDBusVirtualObject* bridge) : QDBusVirtualObject(bridge), bridge_(bridge) {}

    QString introspect(const QString& path) const override
    {
        return bridge_ ? bridge_->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (!bridge_)
            return false;
        if (message.type() == QDBusMessage::MethodCallMessage) {
            if (message.interface() == kProperties && !IsPropertyCall(message)) {
                connection.send(message.createErrorReply(
                    QDBusError::NotSupported,
                    QStringLiteral("Only Get and Set of one property at a time, with its interface and name")));
                return true;
            }
            // A property call is one of the interface it names.
            const QString interface = message.interface() == kProperties
                                          ? message.arguments().at(0).toString()
                                          : message.interface();
            if (interface.startsWith(kAtspi) && TooFewArguments(message, interface)) {
                connection.send(message.createErrorReply(
                    QDBusError::InvalidArgs,
                    QStringLiteral("%1.%2 takes more arguments").arg(message.interface(), message.member())));
                return true;
            }
            if (!Offers(message.path(), interface)) {
                connection.send(message.createErrorReply(
                    QDBusError::UnknownInterface,
                    QStringLiteral("The object does not offer %1").arg(interface)));
                return true;
            }
            if (message.interface() == kText && message.member() == QLatin1String("GetBoundedRanges")) {
                connection.send(message.createReply(QVariant::fromValue(QList<TTextRange>())));
                return true;
            }
            if (message.interface() == kTable && message.member() == QLatin1String("GetRowColumnExtentsAtIndex") &&
                !IsCellIndex(message)) {
                connection.send(message.createReply(QList<QVariant>{false, -1, -1, -1, -1, false}));
                return true;
            }
            if (message.interface() == kText && message.member() == QLatin1String("GetRangeExtents")) {
                if (AnswerFieldRange(message, connection))
                    return true;
                BoundRange(message);
            }
            else if (message.interface() == kEditableText && message.member() == QLatin1String("InsertText"))
                BoundInsertion(message);
            else if (SetsApplicationId(message)) {
                const bool handled = bridge_->handleMessage(message, connection);
                if (handled && message.isReplyRequired())
                    connection.send(message.createReply());
                return handled;
            }
        }
        return bridge_->handleMessage(message, connection);
    }

private:
    // Whether a call of an interface of the bridge's brings fewer arguments
    // than its method takes, or names an interface the object does not
    // offer; read from the bridge's own description of the object
    // (AtSpiAdaptor::introspect). The bridge reads each argument by its
    // place (message.arguments().at(N)): one too few, and the program ends.
    bool TooFewArguments(const QDBusMessage& message, const QString& interface)
    {
        const QString description = bridge_->introspect(message.path());
        if (!description.contains(QStringLiteral("<interface name=\"%1\"").arg(interface)))
            return false;  // Offers() and the bridge answer for it
        if (!arguments_.contains(interface))
            ReadArguments(description);
        if (message.interface() == kProperties)
            return false;  // IsPropertyCall() has counted them
        return message.arguments().size() < arguments_.value(interface).value(message.member(), 0);
    }

    // Counts the arguments of every method the description names, by
    // interface and method, for the interfaces not counted yet.
    void ReadArguments(const QString& description)
    {
        QXmlStreamReader reader(QStringLiteral("<node>") + description + QStringLiteral("</node>"));
        QString interface;
        QString method;
        bool counted = false;  // the interface's methods are counted already
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.name() == QLatin1String("interface")) {
                interface = attributes.value(QLatin1String("name")).toString();
                counted = arguments_.contains(interface);
                method.clear();
                arguments_[interface];
            } else if (counted) {
                continue;
            } else if (reader.name() == QLatin1String("method")) {
                method = attributes.value(QLatin1String("name")).toString();
                arguments_[interface][method];
            } else if (reader.name() == QLatin1String("arg") &&
                       attributes.value(QLatin1String("direction")) != QLatin1String("out") && !method.isEmpty()) {
                ++arguments_[interface][method];
            }
        }
    }

    // GetRangeExtents(start, end, coordinate type). The bridge reads an end
    // of -1 as the end of the text and answers "none" for end <= start;
    // otherwise
    // it joins the rectangles of start to end, and only 0 to length - 1 have
    // one. Within those rules the same rectangles are joined here, never
    // more than the length + 2 of them.
    static void BoundRange(const QDBusMessage& message)
    {
        QList<QVariant> arguments = message.arguments();
        QAccessibleTextInterface* text = TextAt(message.path());
        if (!text || arguments.size() != 3)
            return;
        const int length = text->characterCount();
        const int start = arguments[0].toInt();
        const int end = arguments[1].toInt() == -1 ? length : arguments[1].toInt();
        if (end <= start)
            return;
        const int boundedStart = std::clamp(start, -1, length);
        const int boundedEnd = std::max(std::min(end, length), boundedStart + 1);
        arguments[0] = boundedStart;
        arguments[1] = boundedEnd;
        // The message's arguments are shared by every copy of it; its sender
        // and serial, which the reply goes to, stay.
        QDBusMessage(message).setArguments(arguments);
    }

    // GetRangeExtents(start, end, coordinate type) on a field, answered as
    // the bridge answers it (an end of -1 is the end of the text, end <= start
    // has no rectangle, window coordinates are relative to the window the
    // field is in), with the field's rectangles joined in one pass. False
    // for any other object, which the bridge answers.
    static bool AnswerFieldRange(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const QList<QVariant> arguments = message.arguments();
        QAccessibleInterface* accessible = ObjectAt(message.path());
        const auto* field = dynamic_cast<const TEditAccessible*>(accessible);
        if (!field || arguments.size() != 3)
            return false;
        const int start = arguments[0].toInt();
        const int end = arguments[1].toInt() == -1 ? field->characterCount() : arguments[1].toInt();
        QRect rect(-1, -1, 0, 0);
        if (end > start) {
            rect = field->rangeRect(start, end);
            if (arguments[2].toUInt() == kWindowCoordinates) {
                if (QAccessibleInterface* window = EnclosingWindow(accessible))
                    rect.translate(-window->rect().topLeft());
            }
        }
        connection.send(message.createReply(QList<QVariant>{rect.x(), rect.y(), rect.width(), rect.height()}));
        return true;
    }

    // GetRowColumnExtentsAtIndex(index): whether the index names a cell of
    // the table. The bridge answers "found" for whatever cellAt() gives,
    // the table's no-cell included.
    static bool IsCellIndex(const QDBusMessage& message)
    {
        QAccessibleInterface* accessible = ObjectAt(message.path());
        QAccessibleTableInterface* table = accessible ? accessible->tableInterface() : nullptr;
        if (!table || message.arguments().size() != 1)
            return true;
        const qint64 index = message.arguments()[0].toInt();
        return index >= 0 && index < qint64{table->rowCount()} * table->columnCount();
    }

    // Get(interface, name) or Set(interface, name, value), as the bridge
    // reads them.
    static bool IsPropertyCall(const QDBusMessage& message)
    {
        const qsizetype count = message.arguments().size();
        return (message.member() == QLatin1String("Get") && count >= 2) ||
               (message.member() == QLatin1String("Set") && count >= 3);
    }

    static bool SetsApplicationId(const QDBusMessage& message)
    {
        const QList<QVariant> arguments = message.arguments();
        return message.interface() == kProperties && message.member() == QLatin1String("Set") &&
               arguments.size() == 3 && arguments[0].toString() == kApplication &&
               arguments[1].toString() == QLatin1String("Id");
    }

    // InsertText(position, text, length).
    static void BoundInsertion(const QDBusMessage& message)
    {
        QList<QVariant> arguments = message.arguments();
        if (arguments.size() != 3)
            return;
        const auto size = static_cast<int>(std::min<qsizetype>(arguments[1].toString().size(), INT32_MAX));
        arguments[2] = std::clamp(arguments[2].toInt(), 0, size);
        QDBusMessage(message).setArguments(arguments);
    }

    QPointer<QDBusVirtualObject> bridge_;
    // The number of arguments of each of the bridge's methods, by interface.
    QHash<QString, QHash<QString, int>> arguments_;
};

// Swaps the filter in where the bridge serves its objects. False while the
// bridge is not on the bus.
bool PutFilterInPlace()
{
    QDBusConnection bus(kConnection);
    if (!bus.isConnected())
        return false;
    QObject* registered = bus.objectRegisteredAt(kPath);
    if (dynamic_cast<TBusFilter*>(registered))
        return true;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(registered);
    if (!bridge)
        return false;
    bus.unregisterObject(kPath);
    auto* filter = new TBusFilter(bridge);
    if (bus.registerVirtualObject(kPath, filter, QDBusConnection::SubPath))
        return true;
    delete filter;
    bus.registerVirtualObject(kPath, bridge, QDBusConnection::SubPath);
    return false;
}

// The bridge goes on the bus right after it turns accessibility on, in the
// same call: the filter follows from the event loop.
class TActivationWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QTimer::singleShot(0, QCoreApplication::instance(), [] { PutFilterInPlace(); });
    }
};

TActivationWatch activationWatch;

} // namespace

void FilterAccessibilityBus()
{
    qDBusRegisterMetaType<TTextRange>();
    qDBusRegisterMetaType<QList<TTextRange>>();
    QAccessible::installActivationObserver(&activationWatch);
    if (QAccessible::isActive())
        PutFilterInPlace();
}
