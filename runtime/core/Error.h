// Run-time errors: what the runtime's standard error handler reports.
#pragma once

#include <stdexcept>
#include <string>

namespace rt {

// An exception that keeps a subsystem name, a general code, a description, an optional operation
// and an operating-system code apart for the error handler. Its what() text joins the first four
// as "subsystem/code description: operation", leaving out the ": operation" part when it is empty
// and never showing the OS code.
class RuntimeError : public std::runtime_error {
public:
    // ("DB", 5, "no table") gives "DB/5 no table".
    RuntimeError(std::string subsystem, int genCode, std::string description, std::string operation = {},
                 int osCode = 0)
        : std::runtime_error(subsystem + "/" + std::to_string(genCode) + " " + description +
                             (operation.empty() ? "" : ": " + operation)),
          m_subsystem(std::move(subsystem)), m_genCode(genCode), m_description(std::move(description)),
          m_operation(std::move(operation)), m_osCode(osCode)
    {
    }
    const std::string& subsystem() const { return m_subsystem; }
    int genCode() const { return m_genCode; }
    const std::string& description() const { return m_description; }
    const std::string& operation() const { return m_operation; }
    int osCode() const { return m_osCode; }

private:
    std::string m_subsystem;
    int m_genCode;
    std::string m_description;
    std::string m_operation;
    int m_osCode;
};

}  // namespace rt
