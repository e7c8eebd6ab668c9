// Keeps 1,000,000-character strings (each one a new copy) until something stops it.
var big = new Array(1000001).join("x");
var all = [];
for (;;)
    all.push((big + all.length).toUpperCase());
