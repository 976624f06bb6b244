/*
 * Applies the link rule, then writes and flushes the launch's line, which appears even without a
 * deep-link service.
 */
#include "services/deep_link/second_launch.h"

#include "services/deep_link/deep_link_service.h"
#include "services/single_instance/second_launch_line.h"

namespace pirm {

void on_second_launch(DeepLinkService* deep_link, const HandOver& hand_over, std::ostream& out)
{
    if (deep_link)
        deep_link->apply(hand_over.arguments);
    out << second_launch_line(hand_over.arguments) << std::flush;
}

} // namespace pirm
