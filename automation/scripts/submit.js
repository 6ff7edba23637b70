// Clicks the first input whose markup holds the submit marker; reports whether one did.
const inputs = dom.elements('input');
const count = inputs.length;
for (let i = 0; i < count; ++i) {
    const input = dom.item(inputs, i);
    if (dom.outerHTML(input).includes(args.marker)) {
        dom.focus(input);
        dom.click(input);
        return true;
    }
}
return false;
