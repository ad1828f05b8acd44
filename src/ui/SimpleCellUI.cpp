/*
 * Builds a cell's value bundle on the first request and returns that one afterwards.
 */
#include "ui/SimpleCellUI.h"

namespace Orvelle::GUI {

Orvelle::Events::IBundle& SimpleCellUI::GetBundle() {
    if (!m_Bundle)
        m_Bundle = std::make_unique<Orvelle::Events::HashtableBundle>();
    return *m_Bundle;
}

} // namespace Orvelle::GUI
