// A port's policy in the job manager's own key (HKEY_LOCAL_MACHINE\<job manager>\Ports\PORT,
// value "Policy"): how runhaven spreads the port's jobs over its destinations.
#pragma once

#include <string>

// The policy as runhaven stores it ("round robin", "failover", "copies") for `text` in any letter
// case; false for any other text.
bool PolicyNamed(const std::string& text, std::string* policy);
// The valid policies, as a refusal lists them: "round robin, failover or copies".
std::string PolicyChoices();

// Stores `policy` (as PolicyNamed gives it) for `port`: ERROR_SUCCESS or the registry's code.
unsigned long StorePortPolicy(const std::string& port, const std::string& policy);

// The port's policy as runhaven will use it, for a listing: "failover"; "round robin (the
// default)" when none is stored; for a stored text runhaven does not know, the text and what
// is used instead.
std::string PortPolicyText(const std::string& port);

// Removes the port's stored policy (and its key, when nothing else is in it), so that a port
// made later under the same name starts with the default. A port without one is left alone.
void ForgetPortPolicy(const std::string& port);
