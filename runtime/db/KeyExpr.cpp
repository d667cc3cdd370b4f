/*
 * Turns an index key expression into a tree of typed nodes, checked against a table's fields, and
 * evaluates that tree against the table's current record. Parser reads the text by recursive
 * descent. It looks up each field name in the table and gives every node the type of its value, so
 * a mistyped argument or a "+" of non-text values is refused while parsing rather than during
 * evaluation. KeyExpr::parse keeps the root of a successful parse. eval walks that root with
 * evalNode, which reads fields through Table::get, so the result follows whichever record the
 * table has loaded.
 */
#include "db/KeyExpr.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/Ascii.h"
#include "core/Date.h"
#include "db/Table.h"
#include "sys/Strings.h"

namespace rt {

// One node of the tree. Because args hold shared pointers to const nodes, a copied KeyExpr refers
// to the same nodes.
struct KeyExpr::Node {
    enum class Kind { Field, Upper, Dtos, Str, Concat } kind = Kind::Field;
    // Only Field nodes take their type from the table. Upper, Dtos and Str nodes keep the default
    // 'C' because all three yield text, and that is what lets them be joined with "+".
    char type = 'C';  // the type of the node's value
    int field = -1;
    // len and dec are used only by Str nodes, so a bare STR(e) formats in 10 characters with no
    // decimals.
    int len = 10, dec = 0;
    std::vector<std::shared_ptr<const Node>> args;
};

namespace {

using NodeRef = std::shared_ptr<const KeyExpr::Node>;
using Kind = KeyExpr::Node::Kind;

// A recursive-descent parser over the expression text; any mistake gives nullptr.
class Parser {
public:
    Parser(std::string_view text, const Table& table) : m_s(text), m_table(table) {}

    // Parses the whole text and returns the root, or nullptr when the text does not parse.
    NodeRef parseAll()
    {
        NodeRef n = expr(0);
        skipBlanks();
        // The whole text must be used: for "NAME X" the parse of NAME succeeds, but " X" is left
        // over, so nullptr is returned.
        return n && m_i == m_s.size() ? n : nullptr;
    }

private:
    void skipBlanks()
    {
        while (m_i < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_i]))) ++m_i;
    }
    bool accept(std::string_view tok)
    {
        skipBlanks();
        if (m_s.substr(m_i, tok.size()) != tok) return false;
        m_i += tok.size();
        return true;
    }
    // Reads a run of ASCII letters, digits and underscores and upper-cases it, so function and
    // field names match in any case. It returns an empty string when no such character comes next.
    std::string ident()
    {
        skipBlanks();
        std::size_t start = m_i;
        while (m_i < m_s.size() && (IsAsciiAlnum(m_s[m_i]) || m_s[m_i] == '_')) ++m_i;
        std::string id(m_s.substr(start, m_i - start));
        id = AsciiUpper(id);
        return id;
    }
    // Reads at most four digits, so std::stoi never sees more than 9999. In "STR(A,12345)" the
    // fifth digit is left in the text, and the closing ")" is then not found.
    bool number(int& out)
    {
        skipBlanks();
        std::size_t start = m_i;
        while (m_i < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_i])) && m_i - start < 4) ++m_i;
        if (m_i == start) return false;
        out = std::stoi(std::string(m_s.substr(start, m_i - start)));
        return true;
    }

    NodeRef expr(int depth)
    {
        // Nesting deeper than 16 calls is refused, which bounds the recursion through term.
        if (depth > 16) return nullptr;
        NodeRef first = term(depth);
        if (!first) return nullptr;
        // Every "+" at one level goes into a single Concat node: "A+B+C" gives one node with three
        // args, not nested pairs.
        if (!accept("+")) return first;
        auto cat = std::make_shared<KeyExpr::Node>();
        cat->kind = Kind::Concat;
        cat->args.push_back(first);
        do {
            NodeRef t = term(depth);
            if (!t) return nullptr;
            cat->args.push_back(t);
        } while (accept("+"));
        // Every part must be text: "NAME+BORN", with BORN a date field, is refused, while
        // "NAME+DTOS(BORN)" passes.
        for (const NodeRef& a : cat->args)
            if (a->type != 'C') return nullptr;
        return cat;
    }

    NodeRef term(int depth)
    {
        std::string id = ident();
        // A term starting with a digit would be a number literal, which the grammar does not
        // accept.
        if (id.empty() || std::isdigit(static_cast<unsigned char>(id[0]))) return nullptr;
        // The word before "->" is dropped without being checked; only the name after it is looked
        // up among the fields.
        if (accept("->")) {  // FIELD->NAME or alias->NAME
            id = ident();
            if (id.empty()) return nullptr;
        } else if (accept("(")) {
            auto n = std::make_shared<KeyExpr::Node>();
            NodeRef arg = expr(depth + 1);
            if (!arg) return nullptr;
            n->args.push_back(arg);
            if (id == "UPPER" && arg->type == 'C') {
                n->kind = Kind::Upper;
            } else if (id == "DTOS" && arg->type == 'D') {
                n->kind = Kind::Dtos;
            } else if (id == "STR" && arg->type == 'N') {
                n->kind = Kind::Str;
                // Optional width and decimals: "STR(AMOUNT, 8, 2)" gives len 8 and dec 2, while
                // "STR(AMOUNT, 8,)" fails because the second number is missing.
                if (accept(",") && (!number(n->len) || (accept(",") && !number(n->dec)))) return nullptr;
                // Width must be 1 to 32 and decimals 0 to the width; otherwise the term is
                // refused.
                if (n->len < 1 || n->len > 32 || n->dec < 0 || n->dec > n->len) return nullptr;
            } else {
                return nullptr;
            }
            return accept(")") ? n : nullptr;
        }
        int pos = m_table.fieldPos(id);
        if (pos < 0) return nullptr;
        auto n = std::make_shared<KeyExpr::Node>();
        n->field = pos;
        n->type = m_table.fields()[std::size_t(pos)].type;
        // Memo fields are refused as keys, because their value is a text of any length that
        // Table::get fetches from the memo file.
        if (n->type == 'M') return nullptr;
        return n;
    }

    std::string_view m_s;
    std::size_t m_i = 0;
    const Table& m_table;
};

// Evaluates recursively. args[0] always exists for the three function kinds, because term pushes
// the argument before it picks the kind.
Value evalNode(const KeyExpr::Node& n, const Table& t)
{
    switch (n.kind) {
    case Kind::Field: return t.get(n.field);
    case Kind::Upper: return Upper(evalNode(*n.args[0], t).text());
    case Kind::Dtos: return DtoS(evalNode(*n.args[0], t).date());
    case Kind::Str: return Table::formatNumber(evalNode(*n.args[0], t).number(), n.len, n.dec);
    case Kind::Concat: {
        std::string s;
        // The parts' texts are appended in order, so the key's length is the sum of the parts'
        // lengths.
        for (const auto& a : n.args) s += evalNode(*a, t).text();
        return s;
    }
    }
    return {};
}

}  // namespace

std::optional<KeyExpr> KeyExpr::parse(std::string_view text, const Table& table)
{
    NodeRef root = Parser(text, table).parseAll();
    if (!root) return std::nullopt;
    KeyExpr e;
    e.m_root = root;
    return e;
}

// m_root is set by parse. The value depends on the record the table has loaded at the moment of
// the call.
Value KeyExpr::eval(const Table& table) const { return evalNode(*m_root, table); }

}  // namespace rt
