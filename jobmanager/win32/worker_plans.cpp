// The ports' plans as the dispatcher reads them before each dispatch: the members from the
// monitor's stored destination lists, the policy from the job manager's own key, and how many
// deliveries may run at once.
#include "jobmanager/win32/delivery_worker.h"

#include "jobmanager/core/destinations.h"
#include "jobmanager/win32/manager_log.h"

namespace runhaven {

jobmanager::Policy DeliveryWorker::PortPolicy(const std::string& port) const {
    jobmanager::Policy policy = jobmanager::Policy::kRoundRobin;
    std::string text, problem;
    jobmanager::StoredPolicy stored = jobmanager::ReadStoredPolicy(port, &text);
    if (stored == jobmanager::StoredPolicy::kNone) return policy;
    if (stored == jobmanager::StoredPolicy::kNotText) {
        problem = "the port " + port + "'s " MANAGER_PORT_VALUE_POLICY " is not a text (REG_SZ); round robin is used";
    } else {
        if (!jobmanager::ParsePolicy(text, &policy))
            problem = "the port " + port + "'s " MANAGER_PORT_VALUE_POLICY " is \"" + jobmanager::EscapeText(text) +
                      "\", none of round robin, failover, copies; round robin is used";
    }
    // Said once for each port and text, not at every dispatch.
    if (!problem.empty() && reportedPolicies_.insert(problem).second)
        ManagerLog("settings: " + problem);
    return policy;
}

jobmanager::PortPLAN DeliveryWorker::Plan(const std::string& port) const {
    jobmanager::PortPLAN plan;
    plan.members = jobmanager::ReadDestinationList(settings_.monitorRoot, port);
    plan.policy = PortPolicy(port);
    return plan;
}

jobmanager::Pool::Plans DeliveryWorker::Plans() const {
    return [this](const std::string& port) { return Plan(port); };
}

DWORD DeliveryWorker::Limit() const {
    if (settings_.maxDeliveries) return settings_.maxDeliveries;
    size_t members = pool_.Members().size();
    return members == 0 ? 1 : members > kMostDeliveries ? kMostDeliveries : (DWORD)members;
}

}  // namespace runhaven
