/*
 * Builds both kinds of dialog as plain values, leaving id at 0 for the host to number.
 */
#include "host_services.h"

#include "host_texts.h"

namespace skyhop {

DialogRequest questionDialog(const std::string& title, const std::string& message, const std::string& yes,
                             const std::string& no, long tag) {
    DialogRequest dialog;
    dialog.title = title;
    dialog.message = message;
    dialog.yes = yes;
    dialog.no = no;
    dialog.tag = tag;
    return dialog;
}

DialogRequest viewCard(const std::string& title, const std::string& message) {
    DialogRequest card;
    card.title = title;
    card.message = message;
    // With yes left empty this is the only button, labelled in the language current at this call.
    card.no = hostText(HostText::Ok);
    card.reportsResult = false;
    return card;
}

}  // namespace skyhop
