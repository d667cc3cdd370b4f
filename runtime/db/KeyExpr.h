// Index key expressions that the engine evaluates by itself, so that an index
// attached with DbSetIndex (which gets no key block) can be kept up to date and
// rebuilt. Accepted: field names (optionally "FIELD->" or "alias->" before them),
// UPPER(e), DTOS(e) and STR(e[, len[, dec]]), joined by "+" when they are texts.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "core/Value.h"

namespace rt {

class Table;

class KeyExpr {
public:
    // Nothing when the text is not of the accepted form or names no field of the table.
    static std::optional<KeyExpr> parse(std::string_view text, const Table& table);
    Value eval(const Table& table) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
};

}  // namespace rt
