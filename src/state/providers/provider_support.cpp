#include "state/providers/provider_support.h"

#include <utility>

namespace quelmo {

RaisedFlag::RaisedFlag(state::Ref ref, const state::StateProvider<bool> &flag)
    : m_ref(std::move(ref))
    , m_flag(&flag)
{
    m_ref.set(*m_flag, true);
}

RaisedFlag::~RaisedFlag()
{
    try {
        lower();
    } catch (...) {
        // The container is gone (the application is closing): there is no flag left to lower.
    }
}

void RaisedFlag::lower()
{
    if (std::exchange(m_raised, false))
        m_ref.set(*m_flag, false);
}

} // namespace quelmo
