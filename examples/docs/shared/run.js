// Runs the page's example() and shows what it returned, or why it failed.
(async () => {
  let outcome;
  try {
    outcome = { ok: true, result: await example() };
  } catch (error) {
    outcome = { ok: false, error: String(error) };
  }
  document.getElementById("outcome").textContent = JSON.stringify(outcome, null, 2);
  // The tests load report.js as well, which takes the outcome from here.
  if (globalThis.report) {
    await report("outcome", outcome);
    await reportDone();
  }
})();
