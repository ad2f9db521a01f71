package wgstack

import (
	"net/netip"
	"testing"

	"golang.org/x/net/dns/dnsmessage"
)

func answerFor(t testing.TB, id uint16, name string, qtype dnsmessage.Type, rcode dnsmessage.RCode, truncated bool,
	records ...dnsmessage.ResourceBody) []byte {
	n := dnsmessage.MustNewName(name)
	msg := dnsmessage.Message{
		Header:    dnsmessage.Header{ID: id, Response: true, RCode: rcode, Truncated: truncated},
		Questions: []dnsmessage.Question{{Name: n, Type: qtype, Class: dnsmessage.ClassINET}},
	}
	for _, r := range records {
		rtype := dnsmessage.TypeA
		if _, ok := r.(*dnsmessage.AAAAResource); ok {
			rtype = dnsmessage.TypeAAAA
		}
		msg.Answers = append(msg.Answers, dnsmessage.Resource{
			Header: dnsmessage.ResourceHeader{Name: n, Type: rtype, Class: dnsmessage.ClassINET, TTL: 60}, Body: r})
	}
	packed, err := msg.Pack()
	if err != nil {
		t.Fatal(err)
	}
	return packed
}

func TestParseAnswer(t *testing.T) {
	name := dnsmessage.MustNewName("db.inner.")
	mapped := &dnsmessage.AAAAResource{AAAA: netip.MustParseAddr("::ffff:10.9.8.7").As16()}
	cases := []struct {
		name      string
		msg       []byte
		qtype     dnsmessage.Type
		want      []string
		truncated bool
		err       bool
		mismatch  bool
	}{
		{"A records", answerFor(t, 7, "db.inner.", dnsmessage.TypeA, dnsmessage.RCodeSuccess, false,
			&dnsmessage.AResource{A: [4]byte{10, 0, 0, 5}}, &dnsmessage.AResource{A: [4]byte{10, 0, 0, 6}}),
			dnsmessage.TypeA, []string{"10.0.0.5", "10.0.0.6"}, false, false, false},
		{"IPv4-mapped AAAA answer", answerFor(t, 7, "DB.inner.", dnsmessage.TypeAAAA, dnsmessage.RCodeSuccess, false, mapped),
			dnsmessage.TypeAAAA, []string{"10.9.8.7"}, false, false, false},
		{"records of another type are skipped", answerFor(t, 7, "db.inner.", dnsmessage.TypeA, dnsmessage.RCodeSuccess, false, mapped),
			dnsmessage.TypeA, nil, false, false, false},
		{"truncated", answerFor(t, 7, "db.inner.", dnsmessage.TypeA, dnsmessage.RCodeSuccess, true),
			dnsmessage.TypeA, nil, true, false, false},
		{"another id", answerFor(t, 8, "db.inner.", dnsmessage.TypeA, dnsmessage.RCodeSuccess, false),
			dnsmessage.TypeA, nil, false, true, true},
		{"another question", answerFor(t, 7, "db.outer.", dnsmessage.TypeA, dnsmessage.RCodeSuccess, false),
			dnsmessage.TypeA, nil, false, true, true},
		{"garbage", []byte{0, 7, 0x80}, dnsmessage.TypeA, nil, false, true, false},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			answer, err := ParseAnswer(c.msg, 7, name, c.qtype)
			if c.err {
				if err == nil || (err == errMismatch) != c.mismatch {
					t.Fatalf("error %v", err)
				}
				return
			}
			if err != nil || answer.Truncated != c.truncated {
				t.Fatalf("%+v %v", answer, err)
			}
			var got []string
			for _, a := range answer.Addrs {
				got = append(got, a.String())
			}
			if len(got) != len(c.want) {
				t.Fatalf("addresses %v, want %v", got, c.want)
			}
			for i := range got {
				if got[i] != c.want[i] {
					t.Fatalf("addresses %v, want %v", got, c.want)
				}
			}
		})
	}
	nx := answerFor(t, 7, "db.inner.", dnsmessage.TypeA, dnsmessage.RCodeNameError, false)
	answer, err := ParseAnswer(nx, 7, name, dnsmessage.TypeA)
	if _, resultErr := answer.result(); err != nil || resultErr != ErrNoSuchHost {
		t.Fatalf("NXDOMAIN gave %v %v", err, resultErr)
	}
}

func TestValidName(t *testing.T) {
	for name, valid := range map[string]bool{
		"db.inner": true, "db.inner.": true, "a_b-c.d": true, "": false, ".": false, "a..b": false,
		"-a.b": false, "a-.b": false, "a b": false, "a\x00b": false, string(make([]byte, 254)): false,
		"localhost": true, "x.\"y": false,
	} {
		if ValidName(name) != valid {
			t.Errorf("%q: valid %v", name, !valid)
		}
	}
}

func FuzzParseAnswer(f *testing.F) {
	f.Add(answerFor(f, 7, "db.inner.", dnsmessage.TypeA, dnsmessage.RCodeSuccess, false,
		&dnsmessage.AResource{A: [4]byte{10, 0, 0, 5}}), uint16(dnsmessage.TypeA))
	f.Add(answerFor(f, 7, "db.inner.", dnsmessage.TypeAAAA, dnsmessage.RCodeSuccess, false,
		&dnsmessage.AAAAResource{AAAA: netip.MustParseAddr("fd00::1").As16()}), uint16(dnsmessage.TypeAAAA))
	name := dnsmessage.MustNewName("db.inner.")
	f.Fuzz(func(t *testing.T, msg []byte, qtype uint16) {
		answer, err := ParseAnswer(msg, 7, name, dnsmessage.Type(qtype))
		if err != nil {
			return
		}
		if len(answer.Addrs) > len(msg)/4 {
			t.Fatalf("%d addresses from %d bytes", len(answer.Addrs), len(msg))
		}
		for _, a := range answer.Addrs {
			if !a.IsValid() || a.Is4In6() {
				t.Fatalf("address %v", a)
			}
		}
	})
}
