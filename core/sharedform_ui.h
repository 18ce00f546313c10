#pragma once

namespace kit {
class PopupAlert;
}

// Installs the window side of the error report, of the critical box and of the
// popup notices: until then the data libraries' reports and notices go nowhere.
// Start-up calls it once, after the application object exists.
void InstallaSegnalazioni();

namespace SharedForm {

// The popup control behind ShowPopUpMessage. Tests read the notices it showed
// with kit::PopupAlert::recentNotices().
kit::PopupAlert &Alert();

} // namespace SharedForm
