// Uses the members of the test program's own reflected types: out and ref parameters, statics, constructors,
// a keyword-named member, numbers of each width, a value type's members that change it, an interface.
using System;
using System.Collections.Generic;
using Garrison;

public class UsesTestKinds {
    public static int Run() {
        Keep keep = new Keep(3);
        Keep empty = new Keep();
        int taken;
        bool ok = keep.TryTake(out taken);
        string text = "a";
        keep.Swap(ref text);
        keep.height = keep.height + 1.5f;
        keep.open = !keep.open;
        keep.stores = ulong.MaxValue;
        keep.@event = keep.name;
        keep.banner = Banner.Blue;
        keep.gate = new Vector3(1, 2, 3);
        keep.levels.Add(4);
        keep.tally["north"] = 2;
        keep.onSiege = n => Console.WriteLine(n);
        keep.Place(keep.gate, 0.5f, "tower");
        Keep.built = Keep.Total() + keep.Count(1, 2);
        Keep.Cellar cellar = new Keep.Cellar();
        cellar.barrels = 3;

        Plate plate = new Plate();
        plate.width = 2;
        plate.Grow(1);                               // changes the plate itself
        float area = plate.area;
        Label label = new Label();
        label.Stamp();

        Armory armory = new HotArmory();
        return taken + armory.Stock("arrows") + (ok ? 1 : 0) + (int)area + label.id + (empty.open ? 1 : 0);
    }

    class HotArmory : Armory {
        public int Stock(string item) { return item.Length; }
        public void Refill() {}
    }
}
