#include "game/core/data/rules_tables.h"

#include <string_view>
#include <vector>

#include "engine/core/resources.h"
#include "game/core/data/data_log.h"

namespace {

// Whether the start tag of an element that the parser was reading when it met the fault was
// complete: its text, from the name to the closing '>' (quoted values skipped), must parse on
// its own.
bool startTagComplete(std::string_view xml, pugi::xml_node node) {
    std::ptrdiff_t nameOffset = node.offset_debug();
    if (nameOffset < 1) return false;
    auto begin = static_cast<std::size_t>(nameOffset) - 1;  // the '<'
    char quote = 0;
    for (std::size_t i = begin + 1; i < xml.size(); ++i) {
        char c = xml[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            std::string tag(xml.substr(begin, i + 1 - begin));
            if (tag.size() < 2 || tag[tag.size() - 2] != '/') {
                tag += "</";
                tag += node.name();
                tag += '>';
            }
            pugi::xml_document alone;
            return static_cast<bool>(alone.load_buffer(tag.data(), tag.size(), pugi::parse_default,
                                                       pugi::encoding_utf8));
        }
    }
    return false;
}

// `names` is room for the attribute names, kept from one element to the next.
bool hasRepeatedAttribute(pugi::xml_node node, std::vector<std::string_view>& names) {
    names.clear();
    for (auto a = node.first_attribute(); a; a = a.next_attribute()) names.emplace_back(a.name());
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j]) return true;
    return false;
}

bool isRowName(const char* name) {
    return (name[0] == 't' || name[0] == 'T') && name[1] == '\0';
}

// The forward reading of a document: elements in the order of their start tags. A forward
// reader hands out every element whose start tag it read completely before the fault;
// pugixml keeps a partial tree that also holds the element whose start tag was broken.
TableStatus walk(std::string_view xml, bool rowsOnly,
                 const std::function<bool(const TableRow&)>& onRow) {
    // The tables are UTF-8; a byte order mark is dropped so that the parser's offsets and
    // the text scanned here are the same bytes.
    if (xml.substr(0, 3) == "\xEF\xBB\xBF") xml.remove_prefix(3);
    pugi::xml_document doc;
    pugi::xml_parse_result result =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    const bool broken = !result;

    // Elements in the order of their start tags.
    std::vector<pugi::xml_node> elements;
    std::vector<pugi::xml_node> stack;
    for (auto c = doc.last_child(); c; c = c.previous_sibling()) stack.push_back(c);
    while (!stack.empty()) {
        pugi::xml_node node = stack.back();
        stack.pop_back();
        if (node.type() != pugi::node_element) continue;
        elements.push_back(node);
        for (auto c = node.last_child(); c; c = c.previous_sibling()) stack.push_back(c);
    }
    // A fault inside a start tag leaves that element, the last one begun, in the partial
    // tree; every other fault lies after the start tags read so far.
    if (broken && !elements.empty() &&
        (result.status == pugi::status_bad_start_element ||
         result.status == pugi::status_bad_attribute) &&
        !startTagComplete(xml, elements.back())) {
        elements.pop_back();
    }
    std::vector<std::string_view> names;
    for (pugi::xml_node node : elements) {
        if (hasRepeatedAttribute(node, names)) {
            data_log::debug(std::string("repeated attribute in <") + node.name() + ">");
            return TableStatus::Broken;
        }
        if (!rowsOnly || isRowName(node.name())) {
            if (!onRow(TableRow(node))) return TableStatus::RowFailed;
        }
    }
    if (broken) {
        data_log::debug(std::string("not well-formed XML: ") + result.description() + " at " +
                        std::to_string(result.offset));
        return TableStatus::Broken;
    }
    return TableStatus::Ok;
}

}  // namespace

std::optional<std::string_view> TableRow::attribute(std::string_view name) const {
    for (auto a = node_.first_attribute(); a; a = a.next_attribute()) {
        if (name == a.name()) return std::string_view(a.value());
    }
    return std::nullopt;
}

TableStatus forEachTableRow(std::string_view xml,
                            const std::function<bool(const TableRow&)>& onRow) {
    return walk(xml, true, onRow);
}

TableStatus forEachElement(std::string_view xml,
                           const std::function<bool(const TableRow&)>& onRow) {
    return walk(xml, false, onRow);
}

std::string RulesTables::alertText(std::string_view fileName) {
    return "Error : " + std::string(fileName);
}

std::string RulesTables::fileNameOf(std::string_view resource) {
    auto slash = resource.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? resource : resource.substr(slash + 1);
    return std::string(base) + ".xml";
}

std::optional<std::string> RulesTables::loadResource(std::string_view resource) {
    auto text = engine::Resources::readText(resource, ".xml");
    if (!text) data_log::debug("missing table resource " + std::string(resource));
    return text;
}

bool RulesTables::finish(TableStatus status, std::string_view fileName, const TableAlert& alert) {
    if (status == TableStatus::RowFailed && alert) alert(alertText(fileName));
    return status == TableStatus::Ok;
}

TableStatus RulesTables::readEnemyText(std::string_view xml,
                                       OrderedMap<std::int32_t, EnemyExcel>& into) {
    // Every battle start reads its table, and the rows follow from the text alone: the text
    // last read whole into an empty map gives the same rows again without parsing it again.
    struct LastRead {
        std::string text;
        OrderedMap<std::int32_t, EnemyExcel> rows;
        bool held = false;
    };
    static LastRead last;
    const bool fresh = into.empty();
    if (fresh && last.held && xml == last.text) {
        into = last.rows;
        return TableStatus::Ok;
    }
    const TableStatus status = forEachTableRow(xml, [&](const TableRow& t) {
        auto keyText = t.attribute("enemy");
        if (!keyText) return false;
        auto key = number_text::parseTableInt(*keyText);
        if (!key) return false;
        EnemyExcel row;
        if (!readTableRow(t, row)) return false;
        if (into.contains(*key)) return false;
        into.insert_or_assign(*key, std::move(row));
        return true;
    });
    if (fresh && status == TableStatus::Ok) {
        last.text = xml;
        last.rows = into;
        last.held = true;
    }
    return status;
}

bool RulesTables::readEnemies(std::string_view resource, std::string_view alertFileName,
                              OrderedMap<std::int32_t, EnemyExcel>& into, const TableAlert& alert,
                              bool alertWhenBroken) {
    auto text = loadResource(resource);
    TableStatus status = text ? readEnemyText(*text, into) : TableStatus::Broken;
    if (status == TableStatus::Broken && alertWhenBroken) status = TableStatus::RowFailed;
    return finish(status, alertFileName, alert);
}

bool RulesTables::readTowers(OrderedMap<std::string, TowerExcel>& into, const TableAlert& alert) {
    return read("XmlData/tower", into, alert);
}

void RulesTables::orderRobotsByRank(OrderedMap<std::string, RobotExcel>& robots) {
    robots.stableSort([](const auto& a, const auto& b) { return a.second.rank > b.second.rank; });
}

bool RulesTables::readRobots(OrderedMap<std::string, RobotExcel>& into, const TableAlert& alert) {
    if (!read("XmlData/robot", into, alert)) return false;
    orderRobotsByRank(into);
    return true;
}

bool RulesTables::readExels(OrderedMap<std::string, RobotExcel>& RobotExcels,
                            OrderedMap<std::string, QuestExcel>& QuestExcels,
                            OrderedMap<std::string, EquipmentExcel>& EquipmentExcels,
                            OrderedMap<std::string, TreasureExcel>& TreasureExcels,
                            OrderedMap<std::string, DrawExcel>& DrawExcels,
                            OrderedMap<std::string, PilotExcel>& PilotExcels,
                            const TableAlert& alert) {
    return readRobots(RobotExcels, alert) && read("XmlData/quest", QuestExcels, alert) &&
           read("XmlData/equipment", EquipmentExcels, alert) &&
           read("XmlData/treasure", TreasureExcels, alert) &&
           read("XmlData/draw", DrawExcels, alert) && read("XmlData/pilot", PilotExcels, alert);
}
