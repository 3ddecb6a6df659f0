# Shared by the guest's scenario and benchmark scripts. Refuses to go on
# anywhere but in the test guest, whose /init sets the marker, whose kernel
# command line names the mode and whose root holds /guest/in-guest.
if [ "${SKEWADJ_VM_GUEST:-}" != 1 ] || [ ! -e /guest/in-guest ] || ! grep -q 'skewadj_vm=' /proc/cmdline; then
  echo "guest scripts run only inside the skewadj test guest" >&2
  exit 99
fi
