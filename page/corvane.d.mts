// Declarations for corvane.mjs; the types themselves live in the global
// namespace Corvane of corvane.d.ts.
/// <reference path="./corvane.d.ts" />

declare const corvane: typeof Corvane;
export { corvane as Corvane };
export default corvane;
