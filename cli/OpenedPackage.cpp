#include "cli/OpenedPackage.h"

namespace tessor::cli {

OpenedPackage::OpenedPackage(const std::string& path) : m_source(path), m_reader(m_source) {}

}  // namespace tessor::cli
